/*
 * Declares the final Migration subclass for discounts and split payment; version and name are
 * constants, fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 12 of the schema ("discounts_and_split_payment").
class M012DiscountsAndSplitPayment final : public Migration {
public:
    int version() const override { return 12; }
    std::string name() const override { return "discounts_and_split_payment"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
