/*
 * Checks migration 14, which adds store, warehouse, target-warehouse and source-document links to
 * documents, and a received quantity to their lines. The first test seeds a posted receipt and a
 * draft write-off at version 13 and expects them unchanged apart from the new columns. The second
 * expects a document to survive, with its link cleared, when the document or warehouse it points
 * at is deleted under foreign keys.
 */
#include <gtest/gtest.h>

#include "data/db/migrations/late_migration_test.h"

namespace kavro::test {
namespace {

class M014WarehouseDocumentsTest : public LateMigrationTest {
protected:
    void SetUp() override {
        openAt(13);
        db().exec(
            "INSERT INTO documents (id, type, number, total_minor, status) VALUES"
            " (1, 'receipt', 'ПР-2025-000001', 150050, 'posted'), (2, 'writeoff', '', 3500, 'draft');"
            "INSERT INTO document_items (id, document_id, name, qty, cost_minor) VALUES"
            " (1, 1, 'Молоко', 100, 850), (2, 2, 'Сыр', 1.5, 25000);");
    }
};

TEST_F(M014WarehouseDocumentsTest, AddsTheLinksOfDocumentsAndTheReceivedQuantityWithoutChangingData) {
    migrateTo(14);

    const auto documents = columnsInOrder("documents");
    EXPECT_EQ(std::vector<std::string>(documents.end() - 4, documents.end()),
              (std::vector<std::string>{"store_id", "warehouse_id", "target_warehouse_id", "source_document_id"}));
    EXPECT_EQ(columnsInOrder("document_items").back(), "received_qty");
    EXPECT_TRUE(indexExists("idx_documents_source"));

    const auto first = rows("SELECT * FROM documents WHERE id = 1").at(0);
    EXPECT_EQ(first["number"].text(), "ПР-2025-000001");
    EXPECT_EQ(first["total_minor"].toInt(), 150050);
    EXPECT_TRUE(first["target_warehouse_id"].isNull());
    EXPECT_TRUE(first["source_document_id"].isNull());
    // received_qty starts at 0 on both existing lines, and the fractional qty of 1.5 survives the
    // step.
    EXPECT_EQ(count("SELECT COUNT(*) FROM document_items WHERE received_qty = 0"), 2);
    EXPECT_EQ(rows("SELECT qty FROM document_items WHERE id = 2").at(0)["qty"].toDouble(), 1.5);
}

TEST_F(M014WarehouseDocumentsTest, ADocumentOutlivesItsSourceAndItsTargetWarehouse) {
    migrateTo(14);
    // Document 4 points at order 3 and transfer 5 points at warehouse 2, so both deletes below
    // remove a referenced row.
    db().exec(
        "PRAGMA foreign_keys = ON;"
        "INSERT INTO warehouses (id, store_id, name) VALUES (2, 1, 'Подсобка');"
        "INSERT INTO documents (id, type, target_warehouse_id) VALUES (3, 'order', NULL);"
        "INSERT INTO documents (id, type, source_document_id) VALUES (4, 'receipt', 3);"
        "INSERT INTO documents (id, type, target_warehouse_id) VALUES (5, 'transfer', 2);");

    db().exec("DELETE FROM documents WHERE id = 3");
    db().exec("DELETE FROM warehouses WHERE id = 2");

    EXPECT_TRUE(db().scalar("SELECT source_document_id FROM documents WHERE id = 4").isNull());
    EXPECT_TRUE(db().scalar("SELECT target_warehouse_id FROM documents WHERE id = 5").isNull());
    // Documents 1, 2, 4 and 5 remain; only the deleted order is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 4);
}

}  // namespace
}  // namespace kavro::test
