/*
 * Declares the step that swaps the product index on stock_movements; version and name are
 * constants, fingerprint() and up() are overridden out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 16 of the schema ("stock_journal_index").
class M016StockJournalIndex final : public Migration {
public:
    int version() const override { return 16; }
    std::string name() const override { return "stock_journal_index"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
