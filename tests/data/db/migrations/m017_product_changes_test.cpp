/*
 * Checks migration 17, which adds the product_changes log, kept by three triggers, in which a
 * product gets the next version when a change reaches what a listing shows. versions() and last()
 * from ProductChangesTest read that log. Products that already exist get no entries, and each
 * later write is judged by whether it raised last().
 */
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/migrations/product_changes_test.h"

namespace kavro::test {
namespace {

using M017ProductChangesTest = ProductChangesTest;

TEST_F(M017ProductChangesTest, AFileComesWithAnEmptyLogAndKeepsItsProducts) {
    openAt(16);
    db().exec("INSERT INTO products (id, name) VALUES (1, 'Сыр'), (2, 'Чай')");

    migrateTo(17);

    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 2);
    // Products already in the file get no entry, so the greatest version stays 0, also after a
    // rerun.
    EXPECT_EQ(last(), 0);
    EXPECT_TRUE(indexExists("idx_product_changes_version"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'products_changes_%'"), 3);
    runAgain(17);
    EXPECT_EQ(last(), 0);
}

TEST_F(M017ProductChangesTest, WhatAListingShowsOfAProductGivesItTheNextVersionWhoeverWritesIt) {
    openAt(17);
    db().exec(
        "INSERT INTO products (id, name, barcode) VALUES (1, 'Сыр', '46001'), (2, 'Чай', NULL), (3, 'Мёд', NULL)");
    // The three inserted products take versions 1, 2 and 3 in insert order.
    EXPECT_EQ(versions(), (std::map<std::int64_t, std::int64_t>{{1, 1}, {2, 2}, {3, 3}}));

    struct Write {
        const char* label;
        const char* sql;
        bool counts;  // whether it changes what a listing shows
    };
    const std::vector<Write> writes = {
        {"a rename", "UPDATE products SET name = 'Сыр твёрдый' WHERE id = 1", true},
        {"a barcode", "UPDATE products SET barcode = '46002' WHERE id = 2", true},
        {"an SKU", "UPDATE products SET sku = 'A-1' WHERE id = 3", true},
        {"archiving", "UPDATE products SET archived = 1 WHERE id = 1", true},
        {"a price", "UPDATE products SET price_minor = 12000 WHERE id = 2", false},
        {"stock", "UPDATE products SET stock = stock + 5 WHERE id = 3", false},
        {"a category", "UPDATE products SET category = 'Бакалея' WHERE id = 3", false},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.label);
        const std::int64_t before = last();
        db().exec(write.sql);
        // Only changes to name, barcode, sku and archived must raise the greatest version; price,
        // stock and category leave it as it is.
        EXPECT_EQ(last() > before, write.counts);
    }

    // A new id leaves a mark under the old one and the new one; a deleted product keeps its row.
    const std::int64_t before = last();
    db().exec("UPDATE products SET id = 7 WHERE id = 2");
    db().exec("DELETE FROM products WHERE id = 3");
    const std::map<std::int64_t, std::int64_t> after = versions();
    EXPECT_GT(after.at(2), before);
    EXPECT_GT(after.at(7), before);
    // The delete comes after the id change, so product 3's mark is the newest of all.
    EXPECT_GT(after.at(3), after.at(7));
    EXPECT_EQ(after.at(3), last());
    // One row per product ever changed, however often.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_changes"), 4);
}

}  // namespace
}  // namespace kavro::test
