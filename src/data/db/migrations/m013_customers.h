/*
 * Declares the final Migration subclass for customers and credit sales; version and name are
 * constants, fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 13 of the schema ("customers_and_credit_sales").
class M013Customers final : public Migration {
public:
    int version() const override { return 13; }
    std::string name() const override { return "customers_and_credit_sales"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
