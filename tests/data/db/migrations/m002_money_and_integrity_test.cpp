/*
 * Tests for migration 2, which stores money as integer kopecks with generated rouble columns
 * beside them. It also fills NULL texts, normalises flags and statuses, rebuilds eight tables with
 * foreign keys and checks, guards the stock journal with triggers, and records duplicate barcodes
 * and PINs in integrity_issues instead of failing. The fixture class builds the 1.3.0 file at
 * version 2 and reopens it, so its tests read only the finished file. The free tests prepare their
 * own files: they insert edge rows or remove duplicates before upgrading, or upgrade three
 * different starting files and compare each against one expected version-2 form.
 */
#include "data/db/migrations/m002_money_and_integrity.h"

#include <memory>

#include <gtest/gtest.h>

#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using test::columnsOf;
using test::definitionOf;
using Texts = std::vector<std::string>;

const char* const kCreatedAt = "created_at TEXT NOT NULL DEFAULT datetime('now')";

// The version-0 file of release 1.3.0 (see legacy_fixtures.h), upgraded to version 2.
class MoneyAndIntegrityFromVersion0 : public ::testing::Test {
protected:
    // makeDatabaseAtVersion writes and upgrades the file through its own connections. db opens
    // only afterwards, on the finished version-2 file.
    void SetUp() override {
        test::makeDatabaseAtVersion(path, 2);
        db = std::make_unique<SqliteConnection>(path);
    }
    // A thin wrapper so each case reads as one SQL string and one expected SqlValue.
    SqlValue value(const std::string& sql) { return db->scalar(sql); }

    test::TempDir dir;
    std::string path = dir.file("kavro.db");
    std::unique_ptr<SqliteConnection> db;
};

TEST_F(MoneyAndIntegrityFromVersion0, TurnsRoublesIntoKopecks) {
    // Each expected value is the rouble amount times 100, rounded half away from zero. For
    // example, 12.345 gives 1234.5 and becomes 1235, 41.25 gives exactly 4125, and -500.5 gives
    // -50050. Whole amounts such as 100 become 10000.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"SELECT price_minor FROM products WHERE id = 1", 1235},  // 12.345 roubles, half up
        {"SELECT cost_minor FROM products WHERE id = 1", 850},
        {"SELECT price_minor FROM products WHERE id = 7", 6050},
        {"SELECT cost_minor FROM products WHERE id = 7", 4125},
        {"SELECT total_minor FROM sales WHERE id = 1", 9234},
        {"SELECT cost_total_minor FROM sales WHERE id = 1", 6700},
        {"SELECT paid_minor FROM sales WHERE id = 1", 10000},
        {"SELECT change_due_minor FROM sales WHERE id = 1", 766},
        {"SELECT total_minor FROM sales WHERE id = 2", 40000},
        {"SELECT price_minor FROM sale_items WHERE id = 1", 1235},
        {"SELECT cost_minor FROM sale_items WHERE id = 2", 5000},
        {"SELECT total_minor FROM documents WHERE id = 1", 150050},
        {"SELECT cost_minor FROM document_items WHERE id = 1", 850},
        {"SELECT price_minor FROM document_items WHERE id = 1", 1235},
        {"SELECT amount_minor FROM cash_movements WHERE id = 2", -50050},
        {"SELECT amount_minor FROM cash_movements WHERE id = 4", 100000},
    };
    for (const auto& [sql, kopecks] : cases) {
        const SqlValue v = value(sql);
        // The type is asserted first, because a REAL 1235.0 read back from a money column would
        // mean the conversion left doubles behind.
        ASSERT_TRUE(v.isInteger()) << sql;
        EXPECT_EQ(v.integer(), kopecks) << sql;
    }
    // The read-only twins give roubles back.
    EXPECT_DOUBLE_EQ(value("SELECT price FROM products WHERE id = 1").real(), 12.35);
    EXPECT_DOUBLE_EQ(value("SELECT change_due FROM sales WHERE id = 1").real(), 7.66);
    // A negative amount also returns exactly: -50050 / 100.0 is -500.5.
    EXPECT_DOUBLE_EQ(value("SELECT amount FROM cash_movements WHERE id = 2").real(), -500.5);
}

TEST_F(MoneyAndIntegrityFromVersion0, FillsMissingTextsAndNormalisesFlagsAndStatuses) {
    // Product 1's NULL category becomes '' and its NULL unit takes the default 'шт'. Product 3's
    // archived value 5 becomes 1. Negative stock -1, fractional stock 2.5 and the original
    // created_at text pass through unchanged. NULL notes, reasons and ref_types become ''.
    const std::pair<const char*, SqlValue> cases[] = {
        {"SELECT category FROM products WHERE id = 1", ""},
        {"SELECT unit FROM products WHERE id = 1", "шт"},
        {"SELECT unit FROM products WHERE id = 3", "кг"},
        {"SELECT archived FROM products WHERE id = 3", 1},
        {"SELECT archived FROM products WHERE id = 1", 0},
        {"SELECT stock FROM products WHERE id = 3", -1.0},
        {"SELECT stock FROM products WHERE id = 4", 2.5},
        {"SELECT min_stock FROM products WHERE id = 4", 1.0},
        {"SELECT created_at FROM products WHERE id = 1", "2024-01-10 09:00:00"},
        {"SELECT note FROM documents WHERE id = 1", ""},
        {"SELECT reason FROM stock_movements WHERE id = 2", ""},
        {"SELECT ref_type FROM stock_movements WHERE id = 2", ""},
        {"SELECT note FROM cash_movements WHERE id = 2", ""},
        {"SELECT ref_type FROM cash_movements WHERE id = 2", ""},
        {"SELECT payment_method FROM sales WHERE id = 2", "card"},
        {"SELECT returned_at FROM sales WHERE id = 2", "2024-03-02 12:00:00"},
        {"SELECT status FROM documents WHERE id = 1", "posted"},  // was 'done'
        {"SELECT status FROM documents WHERE id = 2", "draft"},
        {"SELECT status FROM documents WHERE id = 3", "posted"},
        {"SELECT status FROM documents WHERE id = 4", "cancelled"},
        {"SELECT supplier_id FROM documents WHERE id = 1", 1},
    };
    // Each mismatch is reported with the SQL that produced it.
    for (const auto& [sql, expected] : cases) EXPECT_EQ(value(sql), expected) << sql;
}

TEST_F(MoneyAndIntegrityFromVersion0, LinksJournalsToProductNamesAndOpenShifts) {
    // product_name is filled at upgrade time from the product with the same id. Product 99 has no
    // row, so its movement keeps the empty default instead of a name.
    const auto movements = db->query("SELECT product_id, product_name FROM stock_movements ORDER BY id");
    ASSERT_EQ(movements.size(), 3u);
    EXPECT_EQ(movements[0]["product_name"].text(), "Молоко");
    EXPECT_EQ(movements[1]["product_name"].text(), "Кефир");
    EXPECT_EQ(movements[2]["product_id"].integer(), 99);  // product long gone: no name to keep
    EXPECT_EQ(movements[2]["product_name"].text(), "");

    // Anna's movement inside shift 5, between shifts, inside shift 7 (the administrator's shift 8
    // is open then too), without employee, and at the return.
    const SqlValue expectedShift[] = {5, nullptr, 7, nullptr, 7};
    // Going by these expectations, a movement gets a shift only when its own employee has a shift
    // open at its time. Movement 3 at 11:00 goes to Анна's shift 7, not the administrator's shift
    // 8. Movement 2 at 22:00 comes after shift 5 closed at 20:00. Movement 5 at 12:00 still falls
    // in shift 7, which was never closed.
    const auto cash = db->query("SELECT shift_id FROM cash_movements ORDER BY id");
    ASSERT_EQ(cash.size(), 5u);
    for (std::size_t i = 0; i < cash.size(); ++i)
        EXPECT_EQ(cash[i]["shift_id"], expectedShift[i]) << "movement " << i + 1;

    // opening_cash_minor and comment are new columns. The existing shifts receive their defaults,
    // 0 and ''.
    const auto shifts =
        db->query("SELECT id, employee_id, closed_at, opening_cash_minor, comment FROM shifts ORDER BY id");
    ASSERT_EQ(shifts.size(), 3u);
    EXPECT_EQ(shifts[0]["id"].integer(), 5);
    EXPECT_EQ(shifts[0]["closed_at"].text(), "2024-03-01 20:00:00");
    EXPECT_TRUE(shifts[1]["closed_at"].isNull());
    EXPECT_EQ(shifts[2]["employee_id"].integer(), 1);
    EXPECT_EQ(shifts[2]["opening_cash_minor"].integer(), 0);
    EXPECT_EQ(shifts[2]["comment"].text(), "");
}

TEST_F(MoneyAndIntegrityFromVersion0, KeepsIdsReferencesAndTheIdCounters) {
    // Concatenating id:sale_id in id order gives 1:1,2:1,3:2, which shows the rebuild kept both
    // the item ids and their links to sales.
    EXPECT_EQ(value("SELECT group_concat(id || ':' || sale_id) FROM (SELECT * FROM sale_items ORDER BY id)").text(),
              "1:1,2:1,3:2");
    // The only broken reference is the one the old file already had: the movement of product 99.
    const auto violations = db->query("PRAGMA foreign_key_check");
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0]["table"].text(), "stock_movements");
    EXPECT_EQ(violations[0]["rowid"].integer(), 3);
    // An empty definition means no object named sales_new is left in the schema after the upgrade.
    EXPECT_EQ(definitionOf(*db, "sales_new"), "");

    // Sale 3 had been deleted before the upgrade; its number is not handed out again.
    db->exec("INSERT INTO sales (total_minor) VALUES (100)");
    EXPECT_EQ(db->lastInsertRowid(), 4);
}

TEST_F(MoneyAndIntegrityFromVersion0, RecordsSharedBarcodesAndPinsInsteadOfUniqueIndexes) {
    // Issues are read in id order: the two barcode entries come first, then the PIN entry.
    const auto issues = db->query("SELECT kind, details, detected_at, resolved_at FROM integrity_issues ORDER BY id");
    ASSERT_EQ(issues.size(), 3u);
    // Archived product 3 shares its barcode with product 4; archived Глеб does not share the admin PIN.
    const std::pair<const char*, const char*> expected[] = {
        {"duplicate_barcode", "Штрихкод 4600001 используется у 2 товаров"},
        {"duplicate_barcode", "Штрихкод 4600002 используется у 2 товаров"},
        {"duplicate_pin", "Одинаковый PIN у 3 сотрудников"},
    };
    for (std::size_t i = 0; i < issues.size(); ++i) {
        EXPECT_EQ(issues[i]["kind"].text(), expected[i].first);
        EXPECT_EQ(issues[i]["details"].text(), expected[i].second);
        EXPECT_FALSE(issues[i]["detected_at"].isNull());
        EXPECT_TRUE(issues[i]["resolved_at"].isNull());
    }
    // Neither unique index exists while duplicates remain. Recording the issue replaces creating
    // the index.
    EXPECT_EQ(definitionOf(*db, "idx_products_barcode_unique"), "");
    EXPECT_EQ(definitionOf(*db, "idx_employees_pin_unique"), "");
}

TEST_F(MoneyAndIntegrityFromVersion0, StockJournalRefusesDeletesAndEditsOfItsFacts) {
    // Delete is refused outright. Updates are refused for the five columns the no-edit trigger
    // names: qty, type, ref_type, ref_id and created_at.
    const std::pair<const char*, const char*> refused[] = {
        {"DELETE FROM stock_movements WHERE id = 1", "Движения товара удалять нельзя"},
        {"UPDATE stock_movements SET qty = 5 WHERE id = 1", "Движения товара изменять нельзя"},
        {"UPDATE stock_movements SET type = 'x' WHERE id = 1", "Движения товара изменять нельзя"},
        {"UPDATE stock_movements SET ref_type = 'x' WHERE id = 1", "Движения товара изменять нельзя"},
        {"UPDATE stock_movements SET ref_id = 7 WHERE id = 1", "Движения товара изменять нельзя"},
        {"UPDATE stock_movements SET created_at = '2020-01-01' WHERE id = 1", "Движения товара изменять нельзя"},
    };
    for (const auto& [sql, message] : refused) {
        try {
            db->exec(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const SqliteError& e) {
            // The trigger's RAISE text is expected to arrive unchanged in SqliteError::what().
            EXPECT_STREQ(e.what(), message) << sql;
        }
    }
    // product_id, product_name and reason are outside the trigger's column list, so this update
    // must succeed. product_id may become NULL because version 2 dropped its NOT NULL.
    db->exec("UPDATE stock_movements SET product_id = NULL, product_name = 'Молоко 1 л', reason = 'x' WHERE id = 1");
    EXPECT_TRUE(value("SELECT product_id FROM stock_movements WHERE id = 1").isNull());
}

// In doubles 0.285 x 100 is 28.499999999999996 and 1.005 x 100 is 100.49999999999999. Read as
// money anywhere else in the program these amounts are 29 and 101 kopecks, and SQLite's ROUND would
// make them 28 and 100: the upgrade must agree with the program, in every money column.
TEST(M002MoneyAndIntegrity, AmountsAHairBelowHalfAKopeckRoundUpLikeEverywhereElse) {
    test::TempDir dir;
    const std::string path = dir.file("kavro.db");
    test::makeVersion0Database(path);
    SqliteConnection db(path);
    // One row for every money column of every converted table. Each uses an amount from the
    // comment above, or one on an exact half kopeck, so every column goes through the same
    // conversion. Explicit ids continue past the fixture's rows.
    db.exec(
        "INSERT INTO products (id, name, price, cost) VALUES (8, 'Спички', 1.005, 0.285);"
        "INSERT INTO sales (id, total, cost_total, paid, change_due) VALUES (4, 1.005, 0.285, 2.285, 1.28);"
        "INSERT INTO sale_items (id, sale_id, name, price, cost, qty) VALUES (4, 4, 'Спички', 1.005, 0.285, 1);"
        "INSERT INTO documents (id, type, total) VALUES (5, 'receipt', 1.005);"
        "INSERT INTO document_items (id, document_id, name, qty, cost, price) VALUES (3, 5, 'Спички', 1, 0.285, 1.005);"
        "INSERT INTO cash_movements (id, type, amount) VALUES (6, 'withdrawal', -0.285), (7, 'deposit', 12.345);");
    test::upgradeTo(db, 2);

    // paid 2.285 becomes 229 and change_due 1.28 stays exactly 128. The cash deposit of 12.345
    // becomes 1235, the same result as product 1's price in the fixture.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"SELECT price_minor FROM products WHERE id = 8", 101},
        {"SELECT cost_minor FROM products WHERE id = 8", 29},
        {"SELECT total_minor FROM sales WHERE id = 4", 101},
        {"SELECT cost_total_minor FROM sales WHERE id = 4", 29},
        {"SELECT paid_minor FROM sales WHERE id = 4", 229},
        {"SELECT change_due_minor FROM sales WHERE id = 4", 128},
        {"SELECT price_minor FROM sale_items WHERE id = 4", 101},
        {"SELECT cost_minor FROM sale_items WHERE id = 4", 29},
        {"SELECT total_minor FROM documents WHERE id = 5", 101},
        {"SELECT cost_minor FROM document_items WHERE id = 3", 29},
        {"SELECT price_minor FROM document_items WHERE id = 3", 101},
        {"SELECT amount_minor FROM cash_movements WHERE id = 6", -29},  // symmetric: away from zero
        {"SELECT amount_minor FROM cash_movements WHERE id = 7", 1235},
    };
    for (const auto& [sql, kopecks] : cases) {
        const SqlValue v = db.scalar(sql);
        ASSERT_TRUE(v.isInteger()) << sql;
        EXPECT_EQ(v.integer(), kopecks) << sql;
    }
    // The conversion's helper function is gone from the connection once the upgrade is over.
    EXPECT_THROW(db.scalar("SELECT kopecks_from_roubles(1)"), SqliteError);
}

TEST(M002MoneyAndIntegrity, CleanDataGetsBothUniqueIndexes) {
    test::TempDir dir;
    const std::string path = dir.file("kavro.db");
    test::makeVersion0Database(path);
    SqliteConnection db(path);
    // '46000' || id gives products 2 and 3 the barcodes 460002 and 460003. '33' || id gives
    // cashiers 3 and 4 the PINs 333 and 334. Every barcode and active PIN is then distinct, and
    // the empty barcodes of products 5 and 6 fall outside the partial index.
    db.exec(
        "UPDATE products SET barcode = '46000' || id WHERE id IN (2, 3); UPDATE employees SET pin = '33' || id WHERE id IN (3, 4)");
    test::upgradeTo(db, 2);

    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM integrity_issues").integer(), 0);
    EXPECT_EQ(definitionOf(db, "idx_products_barcode_unique"),
              "CREATE UNIQUE INDEX idx_products_barcode_unique ON products(barcode) "
              "WHERE barcode IS NOT NULL AND barcode <> ''");
    EXPECT_EQ(definitionOf(db, "idx_employees_pin_unique"),
              "CREATE UNIQUE INDEX idx_employees_pin_unique ON employees(pin) WHERE archived = 0");
    // 4600001 still belongs to product 1 and 2222 to Анна, so both inserts must break a unique
    // index.
    EXPECT_THROW(db.exec("INSERT INTO products (name, barcode) VALUES ('Двойник', '4600001')"), SqliteError);
    EXPECT_THROW(db.exec("INSERT INTO employees (name, pin) VALUES ('Двойник', '2222')"), SqliteError);
    // Two empty barcodes go in together because the index skips ''. An archived employee may reuse
    // 2222 because the PIN index covers only rows with archived = 0.
    db.exec("INSERT INTO products (name, barcode) VALUES ('Без кода', ''), ('Без кода 2', '')");
    db.exec("INSERT INTO employees (name, pin, archived) VALUES ('Бывший', '2222', 1)");
}

// The eight rebuilt tables in their form of version 2, whether the file was new or old.
TEST(M002MoneyAndIntegrity, RebuiltTablesHaveTheirVersion2Form) {
    // columns and foreignKeys must match exactly. inDefinition holds fragments that only need to
    // appear somewhere in the table's CREATE statement.
    struct Form {
        const char* table;
        Texts columns;
        Texts foreignKeys;
        Texts inDefinition;  // checks and generated expressions
    };
    // Money columns become *_minor INTEGER, and the old REAL name comes back as a VIRTUAL
    // generated column at the end of the table. Texts that allowed NULL become NOT NULL with a
    // default. The documents status default changes from 'done' to 'posted'.
    const Form forms[] = {
        {"products",
         {"id INTEGER PRIMARY KEY", "name TEXT NOT NULL", "barcode TEXT", "sku TEXT",
          "category TEXT NOT NULL DEFAULT ''", "unit TEXT NOT NULL DEFAULT 'шт'",
          "price_minor INTEGER NOT NULL DEFAULT 0", "cost_minor INTEGER NOT NULL DEFAULT 0",
          "stock REAL NOT NULL DEFAULT 0", "min_stock REAL NOT NULL DEFAULT 0", "archived INTEGER NOT NULL DEFAULT 0",
          kCreatedAt, "price REAL GENERATED", "cost REAL GENERATED"},
         {},
         {"id INTEGER PRIMARY KEY AUTOINCREMENT", "CHECK(price_minor >= 0)", "CHECK(cost_minor >= 0)",
          "CHECK(min_stock >= 0)", "CHECK(archived IN (0, 1))",
          "price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL",
          "cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"}},
        {"sales",
         {"id INTEGER PRIMARY KEY", "total_minor INTEGER NOT NULL DEFAULT 0",
          "cost_total_minor INTEGER NOT NULL DEFAULT 0", "payment_method TEXT NOT NULL DEFAULT 'cash'",
          "paid_minor INTEGER NOT NULL DEFAULT 0", "change_due_minor INTEGER NOT NULL DEFAULT 0", "employee_id INTEGER",
          "shift_id INTEGER", "returned_at TEXT", kCreatedAt, "total REAL GENERATED", "cost_total REAL GENERATED",
          "paid REAL GENERATED", "change_due REAL GENERATED"},
         {"employee_id -> employees(id) ON DELETE SET NULL", "shift_id -> shifts(id) ON DELETE SET NULL"},
         {"total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL",
          "cost_total REAL GENERATED ALWAYS AS (cost_total_minor / 100.0) VIRTUAL",
          "paid REAL GENERATED ALWAYS AS (paid_minor / 100.0) VIRTUAL",
          "change_due REAL GENERATED ALWAYS AS (change_due_minor / 100.0) VIRTUAL"}},
        {"sale_items",
         {"id INTEGER PRIMARY KEY", "sale_id INTEGER NOT NULL", "product_id INTEGER", "name TEXT NOT NULL",
          "price_minor INTEGER NOT NULL DEFAULT 0", "cost_minor INTEGER NOT NULL DEFAULT 0", "qty REAL NOT NULL",
          "price REAL GENERATED", "cost REAL GENERATED"},
         {"product_id -> products(id) ON DELETE SET NULL", "sale_id -> sales(id) ON DELETE CASCADE"},
         {"price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL",
          "cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"}},
        {"documents",
         {"id INTEGER PRIMARY KEY", "type TEXT NOT NULL", "note TEXT NOT NULL DEFAULT ''",
          "total_minor INTEGER NOT NULL DEFAULT 0", "status TEXT NOT NULL DEFAULT 'posted'", "supplier_id INTEGER",
          kCreatedAt, "total REAL GENERATED"},
         {"supplier_id -> suppliers(id) ON DELETE SET NULL"},
         {"total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL"}},
        {"document_items",
         {"id INTEGER PRIMARY KEY", "document_id INTEGER NOT NULL", "product_id INTEGER", "name TEXT NOT NULL",
          "qty REAL NOT NULL", "cost_minor INTEGER NOT NULL DEFAULT 0", "price_minor INTEGER NOT NULL DEFAULT 0",
          "cost REAL GENERATED", "price REAL GENERATED"},
         {"document_id -> documents(id) ON DELETE CASCADE", "product_id -> products(id) ON DELETE SET NULL"},
         {"cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL",
          "price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL"}},
        {"stock_movements",
         {"id INTEGER PRIMARY KEY", "product_id INTEGER", "product_name TEXT NOT NULL DEFAULT ''", "type TEXT NOT NULL",
          "qty REAL NOT NULL", "reason TEXT NOT NULL DEFAULT ''", "ref_type TEXT NOT NULL DEFAULT ''", "ref_id INTEGER",
          kCreatedAt},
         {"product_id -> products(id) ON DELETE RESTRICT"},
         {}},
        {"cash_movements",
         {"id INTEGER PRIMARY KEY", "type TEXT NOT NULL", "amount_minor INTEGER NOT NULL DEFAULT 0",
          "note TEXT NOT NULL DEFAULT ''", "employee_id INTEGER", "shift_id INTEGER",
          "ref_type TEXT NOT NULL DEFAULT ''", "ref_id INTEGER", kCreatedAt, "amount REAL GENERATED"},
         {"employee_id -> employees(id) ON DELETE SET NULL", "shift_id -> shifts(id) ON DELETE SET NULL"},
         {"amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL"}},
        {"shifts",
         {"id INTEGER PRIMARY KEY", "employee_id INTEGER NOT NULL", "opened_at TEXT NOT NULL DEFAULT datetime('now')",
          "closed_at TEXT", "opening_cash_minor INTEGER NOT NULL DEFAULT 0", "counted_cash_minor INTEGER",
          "expected_cash_minor INTEGER", "difference_minor INTEGER", "comment TEXT NOT NULL DEFAULT ''",
          "closed_by INTEGER"},
         {"closed_by -> employees(id) ON DELETE SET NULL", "employee_id -> employees(id) ON DELETE RESTRICT"},
         {}},
    };
    // Indexes are compared by their full CREATE text, so a change of columns or order in any one
    // of them fails.
    const Texts indexes = {
        "CREATE INDEX idx_products_barcode ON products(barcode)",
        "CREATE INDEX idx_products_name ON products(name)",
        "CREATE INDEX idx_sales_created ON sales(created_at)",
        "CREATE INDEX idx_sales_shift ON sales(shift_id)",
        "CREATE INDEX idx_sale_items_sale ON sale_items(sale_id)",
        "CREATE INDEX idx_sale_items_product ON sale_items(product_id)",
        "CREATE INDEX idx_documents_created ON documents(created_at)",
        "CREATE INDEX idx_document_items_document ON document_items(document_id)",
        "CREATE INDEX idx_document_items_product ON document_items(product_id)",
        "CREATE INDEX idx_stock_movements_product ON stock_movements(product_id, created_at)",
        "CREATE INDEX idx_stock_movements_created ON stock_movements(created_at)",
        "CREATE INDEX idx_cash_movements_created ON cash_movements(created_at)",
        "CREATE INDEX idx_cash_movements_shift ON cash_movements(shift_id)",
        "CREATE INDEX idx_shifts_employee ON shifts(employee_id, closed_at)",
    };
    // The trigger texts must match exactly. The column list of stock_movements_no_edit decides
    // which updates the journal refuses.
    const Texts triggers = {
        "CREATE TRIGGER stock_movements_no_delete BEFORE DELETE ON stock_movements "
        "BEGIN SELECT RAISE(ABORT, 'Движения товара удалять нельзя'); END",
        "CREATE TRIGGER stock_movements_no_edit BEFORE UPDATE OF qty, type, ref_type, ref_id, created_at "
        "ON stock_movements BEGIN SELECT RAISE(ABORT, 'Движения товара изменять нельзя'); END",
    };

    test::TempDir dir;
    test::makeVersion0Database(dir.file("old.db"));
    test::makeEarliestVersion0Database(dir.file("earliest.db"));
    // new.db is written by no fixture, so it starts empty. The three files are an empty file, a
    // 1.3.0 file and an earliest-release file, and all must end in the same form.
    for (const char* file : {"new.db", "old.db", "earliest.db"}) {
        SCOPED_TRACE(file);
        SqliteConnection db(dir.file(file));
        test::upgradeTo(db, 2);
        for (const auto& form : forms) {
            EXPECT_EQ(columnsOf(db, form.table), form.columns) << form.table;
            EXPECT_EQ(test::foreignKeysOf(db, form.table), form.foreignKeys) << form.table;
            const std::string definition = definitionOf(db, form.table);
            for (const auto& part : form.inDefinition) {
                EXPECT_NE(definition.find(part), std::string::npos) << form.table << ": " << part;
            }
        }
        for (const auto& index : indexes) {
            // 'CREATE INDEX ' is 13 characters, so the name runs from position 13 up to ' ON '.
            // For the first entry that gives idx_products_barcode.
            const auto name = index.substr(13, index.find(" ON ") - 13);
            EXPECT_EQ(definitionOf(db, name), index);
        }
        EXPECT_EQ(definitionOf(db, "stock_movements_no_delete"), triggers[0]);
        EXPECT_EQ(definitionOf(db, "stock_movements_no_edit"), triggers[1]);
        EXPECT_EQ(columnsOf(db, "integrity_issues"),
                  (Texts{"id INTEGER PRIMARY KEY", "kind TEXT NOT NULL", "details TEXT NOT NULL DEFAULT ''",
                         "detected_at TEXT NOT NULL DEFAULT datetime('now')", "resolved_at TEXT"}));
        // The escaped underscore matches a literal '_'. Without ESCAPE it would match any
        // character and could count names that merely end in 'new'.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%\\_new' ESCAPE '\\'").integer(), 0);
    }
}

}  // namespace
}  // namespace kavro
