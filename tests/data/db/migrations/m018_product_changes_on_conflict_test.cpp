/*
 * Checks migration 18, which brings the product_changes triggers to five so that writes with any
 * conflict clause still mark each product they change, add or remove. shown() joins the listing
 * fields of every product into one text per id. The second test compares that text before and
 * after each write to find the ids that must carry a version above the greatest one before the
 * write.
 */
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/migrations/product_changes_test.h"
#include "data/db/sqlite_error.h"

namespace kavro::test {
namespace {

class M018ProductChangesOnConflictTest : public ProductChangesTest {
protected:
    // What a listing shows of each product, by id.
    std::map<std::int64_t, std::string> shown() {
        std::map<std::int64_t, std::string> out;
        for (const SqlRow& row : rows("SELECT id, name || '|' || COALESCE(barcode, '') || '|' || COALESCE(sku, '') || "
                                      "'|' || archived AS shown FROM products")) {
            out[row["id"].integer()] = row["shown"].text();
        }
        return out;
    }
    std::int64_t triggers() {
        return count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'products_changes_%'");
    }
};

TEST_F(M018ProductChangesOnConflictTest, AFileKeepsItsProductsAndTheirVersions) {
    openAt(17);
    db().exec("INSERT INTO products (id, name, barcode) VALUES (1, 'Сыр', '46001'), (2, 'Чай', NULL)");
    db().exec("UPDATE products SET name = 'Сыр твёрдый' WHERE id = 1");
    const std::map<std::int64_t, std::int64_t> before = versions();

    migrateTo(18);

    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 2);
    // Products and their versions from version 17 pass through the step unchanged, including after
    // a rerun.
    EXPECT_EQ(versions(), before);
    // Five product_changes triggers after the step, up from the three that migration 17 leaves.
    EXPECT_EQ(triggers(), 5);
    runAgain(18);
    EXPECT_EQ(versions(), before);
    EXPECT_EQ(triggers(), 5);
}

// Whatever conflict clause another program's statement carries, every product it changes, adds
// or deletes, the ones a REPLACE deletes to make room included, gets a version above all before.
TEST_F(M018ProductChangesOnConflictTest,
       EveryProductAWriteChangesOrRemovesGetsTheNextVersionWhateverItsConflictClause) {
    struct Write {
        const char* sql;
        // fails marks a statement expected to throw, whose trigger writes must be rolled back with
        // it.
        bool fails = false;
    };
    // Products 1 to 4 hold the barcodes 46001 to 46004; product 5 was deleted and left its mark.
    const std::vector<Write> writes = {
        {"UPDATE OR IGNORE products SET name = 'Мёд' WHERE id = 1"},
        {"UPDATE OR ABORT products SET name = 'Мёд' WHERE id = 1"},
        {"UPDATE OR FAIL products SET archived = 1 WHERE id = 1"},
        {"UPDATE OR ROLLBACK products SET sku = 'M-1' WHERE id = 1"},
        {"UPDATE OR REPLACE products SET name = 'Мёд' WHERE id = 1"},
        {"INSERT OR IGNORE INTO products (id, name) VALUES (5, 'Мёд')"},
        {"INSERT OR ABORT INTO products (id, name) VALUES (5, 'Мёд')"},
        {"INSERT OR FAIL INTO products (id, name) VALUES (5, 'Мёд')"},
        {"INSERT OR ROLLBACK INTO products (id, name) VALUES (5, 'Мёд')"},
        {"INSERT OR REPLACE INTO products (name, barcode) VALUES ('Мёд', '46002')"},
        {"REPLACE INTO products (name, barcode) VALUES ('Мёд', 46002)"},
        {"INSERT OR REPLACE INTO products (id, name, barcode) VALUES (1, 'Мёд', '46002')"},
        {"INSERT OR REPLACE INTO products (id, name, barcode) VALUES (1, 'Мёд', '46001')"},
        {"UPDATE OR REPLACE products SET barcode = '46002' WHERE id = 1"},
        {"UPDATE OR REPLACE products SET id = 2 WHERE id = 1"},
        {"UPDATE OR REPLACE products SET id = 2, barcode = '46003' WHERE id = 1"},
        {"UPDATE OR REPLACE products SET barcode = '4600' || (id % 4 + 1)"},
        {"INSERT INTO products (name, barcode) VALUES ('Мёд', '46002') ON CONFLICT (barcode) "
         "WHERE barcode IS NOT NULL AND barcode <> '' DO UPDATE SET name = excluded.name"},
        // A failing statement takes its marks with it.
        {"INSERT INTO products (name, barcode) VALUES ('Мёд', '46002')", true},
        {"UPDATE products SET barcode = '46002' WHERE id = 1", true},
    };
    // For example, the barcode rotation sets '4600' || (id % 4 + 1): id 1 takes 46002, id 2 46003,
    // id 3 46004 and id 4 46001. Each row therefore takes a barcode another row holds, and each of
    // ids 1 to 4 must be marked.
    for (const Write& write : writes) {
        SCOPED_TRACE(write.sql);
        // Each write runs against a database reopened at 18 and reseeded. Deleting product 5
        // leaves it in the log, so an insert with id 5 must raise a mark that already exists.
        openAt(18);
        db().exec(
            "INSERT INTO products (id, name, barcode) VALUES (1, 'Сыр', '46001'), (2, 'Чай', '46002'), "
            "(3, 'Хлеб', '46003'), (4, 'Соль', '46004'), (5, 'Сахар', NULL);"
            "DELETE FROM products WHERE id = 5");
        // before and was are taken after seeding, so only the write under test can raise the marks
        // compared below.
        const std::int64_t before = last();
        const std::map<std::int64_t, std::string> was = shown();

        if (write.fails) {
            // A failing statement must leave both the greatest version and the listing as they
            // were.
            EXPECT_THROW(db().exec(write.sql), SqliteError);
            EXPECT_EQ(last(), before);
            EXPECT_EQ(shown(), was);
            continue;
        }
        EXPECT_NO_THROW(db().exec(write.sql));

        const std::map<std::int64_t, std::string> is = shown();
        // Each successful write listed here must change what the listing shows.
        EXPECT_NE(is, was);
        // operator[] gives 0 for an id with no mark, and before is at least 5 after seeding, so an
        // id that changed but was never logged fails the check below.
        std::map<std::int64_t, std::int64_t> marks = versions();
        for (std::int64_t id = 1; id <= 6; ++id) {
            const auto old = was.find(id);
            const auto now = is.find(id);
            // An id counts as unchanged if it is absent both before and after, or present in both
            // with the same shown text. Appearing, vanishing or showing new text each require a
            // new mark.
            const bool same = old == was.end() ? now == is.end() : now != is.end() && old->second == now->second;
            if (!same) {
                EXPECT_GT(marks[id], before) << "product " << id;
            }
        }
    }
}

}  // namespace
}  // namespace kavro::test
