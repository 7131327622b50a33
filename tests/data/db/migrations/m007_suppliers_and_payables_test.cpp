/*
 * Covers the migration to version 7 and then the whole chain from 1 to 7. One test posts documents
 * at version 6 and checks the due_date each one gets; another checks the supplier requisites and
 * the supplier_payments table. schemaOf gathers a database's columns, foreign keys and index and
 * trigger definitions into maps keyed by name, so whole schemas compare with ==. The last test
 * upgrades a new file and two legacy version-0 fixtures and requires the same schema from all
 * three, apart from the exceptions it names.
 */
#include "data/db/migrations/m007_suppliers_and_payables.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Texts = std::vector<std::string>;

TEST(M007SuppliersAndPayables, ReceiptsFromASupplierFallDueOnTheirOwnDate) {
    test::TempDir dir;
    test::makeDatabaseAtVersion(dir.file("kavro.db"), 6);
    SqliteConnection db(dir.file("kavro.db"));
    // Three documents of supplier 1: a posted receipt with a document date, a posted write-off,
    // and a draft receipt whose document date is NULL.
    db.exec(
        "INSERT INTO documents (id, type, status, supplier_id, document_date, created_at) VALUES "
        "(5, 'receipt', 'posted', 1, '2024-03-05', '2024-03-04 10:00:00'), "
        "(6, 'writeoff', 'posted', 1, '2024-03-06', '2024-03-06 10:00:00'), "
        "(7, 'receipt', 'draft', 1, NULL, '2024-03-07 10:00:00')");
    test::upgradeTo(db, 7);

    // Receipts from a supplier take their document_date, or their created_at when it is NULL, as
    // document 7 shows. The write-off and the receipt without a supplier get NULL. Documents 1 to
    // 4 are the fixture's own.
    const std::pair<int, SqlValue> cases[] = {
        {1, "2024-02-28 09:00:00"},  // old receipt: its document date is its creation
        {2, nullptr},                // write-off
        {3, nullptr},                // receipt without a supplier
        {4, nullptr},
        {5, "2024-03-05"},
        {6, nullptr},
        {7, "2024-03-07 10:00:00"},  // draft without a document date
    };
    for (const auto& [id, due] : cases) {
        // SqlValue compares with both text and nullptr, so a date and a NULL are checked by the
        // same statement; the id goes into the failure message.
        EXPECT_EQ(db.scalar("SELECT due_date FROM documents WHERE id = ?", {id}), due) << "document " << id;
    }
    // Index 17 is the eighteenth column, the place where the new due_date is expected.
    EXPECT_EQ(test::columnsOf(db, "documents")[17], "due_date TEXT");
}

TEST(M007SuppliersAndPayables, SuppliersGainRequisitesAndPayments) {
    test::TempDir dir;
    test::makeDatabaseAtVersion(dir.file("kavro.db"), 7);
    SqliteConnection db(dir.file("kavro.db"));

    // Never rebuilt: phone and note keep their nullable form, and the old NULL phone stays.
    EXPECT_EQ(test::columnsOf(db, "suppliers"), (Texts{"id INTEGER PRIMARY KEY",
                                                       "name TEXT NOT NULL",
                                                       "phone TEXT DEFAULT ''",
                                                       "note TEXT DEFAULT ''",
                                                       "archived INTEGER NOT NULL DEFAULT 0",
                                                       "created_at TEXT NOT NULL DEFAULT datetime('now')",
                                                       "full_name TEXT NOT NULL DEFAULT ''",
                                                       "inn TEXT NOT NULL DEFAULT ''",
                                                       "kpp TEXT NOT NULL DEFAULT ''",
                                                       "ogrn TEXT NOT NULL DEFAULT ''",
                                                       "legal_address TEXT NOT NULL DEFAULT ''",
                                                       "actual_address TEXT NOT NULL DEFAULT ''",
                                                       "bank_name TEXT NOT NULL DEFAULT ''",
                                                       "bank_bik TEXT NOT NULL DEFAULT ''",
                                                       "bank_account TEXT NOT NULL DEFAULT ''",
                                                       "correspondent_account TEXT NOT NULL DEFAULT ''",
                                                       "contact_person TEXT NOT NULL DEFAULT ''",
                                                       "email TEXT NOT NULL DEFAULT ''",
                                                       "contract_number TEXT NOT NULL DEFAULT ''",
                                                       "contract_date TEXT",
                                                       "payment_days INTEGER NOT NULL DEFAULT 0",
                                                       "credit_limit_minor INTEGER NOT NULL DEFAULT 0"}));
    // ASSERT stops the test before an empty result is dereferenced below.
    const auto supplier = db.queryOne("SELECT * FROM suppliers WHERE id = 1");
    ASSERT_TRUE(supplier);
    EXPECT_TRUE((*supplier)["phone"].isNull());
    // The new requisite columns fill existing rows with their defaults: empty text and zero days.
    EXPECT_EQ((*supplier)["inn"].text(), "");
    EXPECT_EQ((*supplier)["payment_days"].integer(), 0);

    EXPECT_EQ(test::columnsOf(db, "supplier_payments"),
              (Texts{"id INTEGER PRIMARY KEY", "supplier_id INTEGER NOT NULL", "document_id INTEGER",
                     "kind TEXT NOT NULL DEFAULT 'payment'", "amount_minor INTEGER NOT NULL",
                     "method TEXT NOT NULL DEFAULT 'bank'", "note TEXT NOT NULL DEFAULT ''", "employee_id INTEGER",
                     "paid_at TEXT NOT NULL DEFAULT datetime('now')",
                     "created_at TEXT NOT NULL DEFAULT datetime('now')", "amount REAL GENERATED"}));
    EXPECT_EQ(test::foreignKeysOf(db, "supplier_payments"), (Texts{"document_id -> documents(id) ON DELETE SET NULL",
                                                                   "employee_id -> employees(id) ON DELETE SET NULL",
                                                                   "supplier_id -> suppliers(id) ON DELETE RESTRICT"}));
    EXPECT_EQ(test::definitionOf(db, "idx_supplier_payments_supplier"),
              "CREATE INDEX idx_supplier_payments_supplier ON supplier_payments(supplier_id, paid_at)");
    EXPECT_EQ(test::definitionOf(db, "idx_documents_supplier"),
              "CREATE INDEX idx_documents_supplier ON documents(supplier_id, created_at)");
    // No check on the amount, unlike the other payment tables.
    db.exec("INSERT INTO supplier_payments (supplier_id, amount_minor) VALUES (1, 0), (1, 123456)");
    // 123456 minor units divided by 100 give 1234.56 in the generated amount. The zero row,
    // accepted above, is left out by the WHERE.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT amount FROM supplier_payments WHERE amount_minor > 0").real(), 1234.56);
}

// Everything a file's schema holds at version 7, read through the pragmas.
struct Schema {
    // Column texts per table, keyed by table name so that map equality ignores the order the
    // tables were created in.
    std::map<std::string, Texts> columns;
    // Foreign-key texts per table, from the same probe as the test assertions.
    std::map<std::string, Texts> foreignKeys;
    // CREATE text of each index and trigger, keyed by its name.
    std::map<std::string, std::string> indexesAndTriggers;
};

// Reads every table through the schema probes, then every index and trigger that has SQL text.
// SQLite's automatic indexes for UNIQUE and PRIMARY KEY constraints have NULL sql, so only
// declared ones are collected.
Schema schemaOf(SqliteConnection& db) {
    Schema schema;
    for (const auto& table : test::tableNames(db)) {
        schema.columns[table] = test::columnsOf(db, table);
        schema.foreignKeys[table] = test::foreignKeysOf(db, table);
    }
    for (const auto& row :
         db.query("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL")) {
        schema.indexesAndTriggers[row["name"].text()] = test::definitionOf(db, row["name"].text());
    }
    return schema;
}

// new.db is not made beforehand, so it starts empty and is built from version 1. old.db and
// earliest.db start from the two version-0 fixtures.
TEST(MigrationsOneToSeven, EveryStartingPointEndsWithTheSameSchema) {
    test::TempDir dir;
    test::makeVersion0Database(dir.file("old.db"));
    test::makeEarliestVersion0Database(dir.file("earliest.db"));
    std::map<std::string, Schema> schemas;
    for (const char* file : {"new.db", "old.db", "earliest.db"}) {
        SqliteConnection db(dir.file(file));
        test::upgradeTo(db, 7);
        EXPECT_EQ(db.scalar("PRAGMA user_version").integer(), 7) << file;
        // The ordered list must read 1 to 7 exactly, so each version is recorded once whatever the
        // starting point.
        EXPECT_EQ(
            db.scalar("SELECT group_concat(version) FROM (SELECT version FROM schema_migrations ORDER BY version)")
                .text(),
            "1,2,3,4,5,6,7")
            << file;
        // integrity_check returns the single text ok when it finds no problems.
        EXPECT_EQ(db.scalar("PRAGMA integrity_check").text(), "ok") << file;
        schemas[file] = schemaOf(db);
    }
    const Schema& fresh = schemas["new.db"];
    // The finished schema has 20 tables, as tableNames reports them.
    EXPECT_EQ(fresh.columns.size(), 20u);

    Schema old = schemas["old.db"];
    EXPECT_EQ(old.columns, fresh.columns);
    EXPECT_EQ(old.foreignKeys, fresh.foreignKeys);
    // Shared barcodes and PINs kept their unique indexes out of the old file.
    auto freshIndexes = fresh.indexesAndTriggers;
    // The two names are erased from a copy, so fresh itself stays whole for the comparison with
    // the earliest file.
    freshIndexes.erase("idx_products_barcode_unique");
    freshIndexes.erase("idx_employees_pin_unique");
    EXPECT_EQ(old.indexesAndTriggers, freshIndexes);

    // The earliest release got `permissions` appended; nothing else differs.
    Schema earliest = schemas["earliest.db"];
    Texts& employees = earliest.columns["employees"];
    EXPECT_EQ(employees.back(), "permissions TEXT NOT NULL DEFAULT 'sell'");
    // std::rotate moves the last column to index 4 and shifts the rest right. Thus
    // a,b,c,d,e,f,permissions becomes a,b,c,d,permissions,e,f, the place that column has in the
    // fresh table.
    std::rotate(employees.begin() + 4, employees.end() - 1, employees.end());
    EXPECT_EQ(earliest.columns, fresh.columns);
    EXPECT_EQ(earliest.foreignKeys, fresh.foreignKeys);
    EXPECT_EQ(earliest.indexesAndTriggers, fresh.indexesAndTriggers);
}

}  // namespace
}  // namespace kavro
