#pragma once

#include <cstdint>
#include <map>

#include "data/db/migrations/late_migration_test.h"

namespace kavro::test {

// A migration test that reads the products' versions in product_changes.
class ProductChangesTest : public LateMigrationTest {
protected:
    // Each product's version, by id.
    std::map<std::int64_t, std::int64_t> versions() {
        std::map<std::int64_t, std::int64_t> out;
        for (const SqlRow& row : rows("SELECT product_id, version FROM product_changes")) {
            out[row["product_id"].integer()] = row["version"].integer();
        }
        return out;
    }
    // The greatest version (0 before the first change).
    std::int64_t last() { return count("SELECT COALESCE(MAX(version), 0) FROM product_changes"); }
};

}  // namespace kavro::test
