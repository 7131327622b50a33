/*
 * Declares schema version 8, named expenses_and_price_history, whose fingerprint and up step are
 * defined out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 8 of the schema ("expenses_and_price_history").
class M008ExpensesAndPrices final : public Migration {
public:
    int version() const override { return 8; }
    std::string name() const override { return "expenses_and_price_history"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
