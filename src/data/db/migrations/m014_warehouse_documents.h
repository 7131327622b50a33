/*
 * Declares the final Migration subclass for warehouse documents; version and name are constants,
 * fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 14 of the schema ("warehouse_documents").
class M014WarehouseDocuments final : public Migration {
public:
    int version() const override { return 14; }
    std::string name() const override { return "warehouse_documents"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
