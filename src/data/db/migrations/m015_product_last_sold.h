/*
 * Declares the step that keeps products.last_sold_at through triggers; version and name are
 * constants, fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 15 of the schema ("product_last_sold").
class M015ProductLastSold final : public Migration {
public:
    int version() const override { return 15; }
    std::string name() const override { return "product_last_sold"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
