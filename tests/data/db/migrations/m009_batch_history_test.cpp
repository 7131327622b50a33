/*
 * Checks the migration to version 9, which rebuilds stock_batches with a product_name column after
 * product_id. SetUp opens a version-8 database with two products, a supplier, a receipt, one batch
 * whose product is missing, one batch deleted again, and two consumption rows. One test checks
 * that every batch, value and index and the id counter come through the rebuild. The other checks
 * that afterwards deleting a product or a batch keeps the rows pointing at it and only clears the
 * link.
 */
#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"

namespace kavro::test {
namespace {

class M009BatchHistoryTest : public LateMigrationTest {
protected:
    void SetUp() override {
        openAt(8);
        // Batch 1 fills every column so that the rebuild can be checked value by value; batch 2
        // leaves the optional ones empty.
        db().exec(
            "INSERT INTO products (id, name, created_at) VALUES (1, 'Сыр', '2024-01-01 09:00:00'),"
            " (2, 'Масло', '2024-01-02 09:00:00');"
            "INSERT INTO suppliers (id, name) VALUES (3, 'ООО Молочный двор');"
            "INSERT INTO documents (id, type) VALUES (4, 'receipt');"
            // Batch 6 is left from a product that an older program removed without its batches.
            "INSERT INTO stock_batches (id, product_id, document_id, supplier_id, received_at, cost_minor, qty,"
            " qty_left, expires_at, batch_number, series, vat_rate, vat_minor, supplier_document) VALUES"
            " (1, 1, 4, 3, '2024-02-01 10:00:00', 25000, 10, 4.5, '2024-03-01', 'П-1', 'С-7', 20, 5000, 'ТН-12'),"
            " (2, 2, NULL, NULL, '2024-02-02 10:00:00', 9000, 3, 3, NULL, '', '', 0, 0, ''),"
            " (6, 99, NULL, NULL, '2023-05-05 10:00:00', 100, 1, 1, NULL, 'Начальный остаток', '', 0, 0, ''),"
            " (7, 2, NULL, NULL, '2024-02-03 10:00:00', 9000, 1, 1, NULL, '', '', 0, 0, '');"
            "INSERT INTO stock_batch_consumption (id, batch_id, product_id, ref_type, ref_id, qty, cost_minor,"
            " created_at) VALUES (1, 1, 1, 'sale', 11, 5.5, 25000, '2024-02-05 12:00:00'),"
            " (2, 2, 2, 'document', 12, 0.5, 9000, '2024-02-06 12:00:00');"
            // The newest batch was removed again, so the id counter stands above the highest id.
            "DELETE FROM stock_batches WHERE id = 7;");
    }
};

TEST_F(M009BatchHistoryTest, KeepsEveryBatchWithItsIdAndValuesAndStoresTheProductName) {
    migrateTo(9);

    // product_name sits right after product_id; cost stays last as the generated column.
    EXPECT_EQ(columnsInOrder("stock_batches"),
              (std::vector<std::string>{"id", "product_id", "product_name", "document_id", "supplier_id", "received_at",
                                        "cost_minor", "qty", "qty_left", "expires_at", "batch_number", "series",
                                        "vat_rate", "vat_minor", "supplier_document", "cost"}));
    const auto batches = rows("SELECT * FROM stock_batches ORDER BY id");
    ASSERT_EQ(batches.size(), 3u);
    const SqlRow& first = batches[0];
    EXPECT_EQ(first["id"].toInt(), 1);
    EXPECT_EQ(first["product_id"].toInt(), 1);
    EXPECT_EQ(first["product_name"].text(), "Сыр");
    EXPECT_EQ(first["document_id"].toInt(), 4);
    EXPECT_EQ(first["supplier_id"].toInt(), 3);
    EXPECT_EQ(first["received_at"].text(), "2024-02-01 10:00:00");
    EXPECT_EQ(first["cost_minor"].toInt(), 25000);
    EXPECT_EQ(first["qty"].toDouble(), 10.0);
    EXPECT_EQ(first["qty_left"].toDouble(), 4.5);
    EXPECT_EQ(first["expires_at"].text(), "2024-03-01");
    EXPECT_EQ(first["batch_number"].text(), "П-1");
    EXPECT_EQ(first["series"].text(), "С-7");
    EXPECT_EQ(first["vat_rate"].toDouble(), 20.0);
    EXPECT_EQ(first["vat_minor"].toInt(), 5000);
    EXPECT_EQ(first["supplier_document"].text(), "ТН-12");
    // 25000 minor units over 100 give 250.0.
    EXPECT_DOUBLE_EQ(first["cost"].real(), 250.0);
    EXPECT_EQ(batches[1]["product_name"].text(), "Масло");
    EXPECT_TRUE(batches[1]["expires_at"].isNull());
    // No product to name: the batch stays, with an empty name.
    EXPECT_EQ(batches[2]["id"].toInt(), 6);
    EXPECT_EQ(batches[2]["product_id"].toInt(), 99);
    EXPECT_EQ(batches[2]["product_name"].text(), "");

    // Consumption rows keep their ids, batch links and values across the migration.
    const auto consumption = rows("SELECT * FROM stock_batch_consumption ORDER BY id");
    ASSERT_EQ(consumption.size(), 2u);
    EXPECT_EQ(consumption[0]["batch_id"].toInt(), 1);
    EXPECT_EQ(consumption[0]["product_id"].toInt(), 1);
    EXPECT_EQ(consumption[0]["ref_type"].text(), "sale");
    EXPECT_EQ(consumption[0]["ref_id"].toInt(), 11);
    EXPECT_EQ(consumption[0]["qty"].toDouble(), 5.5);
    EXPECT_EQ(consumption[0]["cost_minor"].toInt(), 25000);
    EXPECT_EQ(consumption[0]["created_at"].text(), "2024-02-05 12:00:00");
    EXPECT_EQ(consumption[1]["id"].toInt(), 2);
    EXPECT_EQ(consumption[1]["batch_id"].toInt(), 2);

    for (const char* index : {"idx_batches_product", "idx_batches_open", "idx_batches_expiry", "idx_consumption_ref"}) {
        EXPECT_TRUE(indexExists(index)) << index;
    }
    // No table or index whose name ends in _new may be left behind. ESCAPE makes the underscore
    // literal, since a bare _ in LIKE matches any single character.
    EXPECT_FALSE(db().queryOne("SELECT 1 FROM sqlite_master WHERE name LIKE '%\\_new' ESCAPE '\\'"));
    // The id of the batch removed before the rebuild is not handed out again.
    db().exec("INSERT INTO stock_batches (product_id, qty, qty_left) VALUES (1, 1, 1)");
    // Only a counter kept from before the rebuild gives 8; taking the highest remaining id plus
    // one would give 7 again.
    EXPECT_EQ(db().lastInsertRowid(), 8);
}

TEST_F(M009BatchHistoryTest, AfterwardsADeletedProductLeavesItsBatchesAndConsumptionBehind) {
    migrateTo(9);
    db().exec("PRAGMA foreign_keys = ON");

    db().exec("DELETE FROM products WHERE id = 1");

    const auto batch = rows("SELECT product_id, product_name FROM stock_batches WHERE id = 1").at(0);
    // The link is cleared, but the stored name keeps the batch readable.
    EXPECT_TRUE(batch["product_id"].isNull());
    EXPECT_EQ(batch["product_name"].text(), "Сыр");
    const auto used = rows("SELECT batch_id, product_id FROM stock_batch_consumption WHERE id = 1").at(0);
    EXPECT_EQ(used["batch_id"].toInt(), 1);
    EXPECT_TRUE(used["product_id"].isNull());

    // A consumption row outlives its batch too.
    db().exec("DELETE FROM stock_batches WHERE id = 2");
    // The row stays, with batch_id cleared instead of the delete being blocked.
    EXPECT_TRUE(db().scalar("SELECT batch_id FROM stock_batch_consumption WHERE id = 2").isNull());
}

}  // namespace
}  // namespace kavro::test
