/*
 * Declares the final Migration subclass for stores and warehouses: version() and name() return
 * fixed constants, while fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 10 of the schema ("stores_and_warehouses").
class M010StoresAndWarehouses final : public Migration {
public:
    int version() const override { return 10; }
    std::string name() const override { return "stores_and_warehouses"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
