/*
 * Tests for the M004DocumentLifecycle migration. One test checks a version-4 database: nine
 * lifecycle columns after the first eight of documents, their foreign keys, the document_numbers
 * table with its composite key, and two indexes. The other test builds a version-3 file, adds
 * posted_at by hand and inserts rows with odd states. After upgrading to 4, it checks per row how
 * status, posted_at and document_date were filled in.
 */
#include "data/db/migrations/m004_document_lifecycle.h"

#include <gtest/gtest.h>

#include "data/db/migrations/legacy_fixtures.h"
#include "data/db/migrations/schema_probe.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

using Texts = std::vector<std::string>;

TEST(M004DocumentLifecycle, DocumentsGainTheirLifecycleColumnsInOrder) {
    test::TempDir dir;
    test::makeDatabaseAtVersion(dir.file("kavro.db"), 4);
    SqliteConnection db(dir.file("kavro.db"));

    const Texts columns = test::columnsOf(db, "documents");
    // 17 columns means the first 8 plus the 9 checked below; the assert stops the test before
    // slicing from begin() + 8 on a shorter list.
    ASSERT_EQ(columns.size(), 17u);
    EXPECT_EQ(Texts(columns.begin() + 8, columns.end()),
              (Texts{"number TEXT NOT NULL DEFAULT ''", "external_number TEXT NOT NULL DEFAULT ''",
                     "document_date TEXT", "author_id INTEGER", "posted_at TEXT", "cancelled_at TEXT",
                     "cancelled_by INTEGER", "cancel_reason TEXT NOT NULL DEFAULT ''", "parent_document_id INTEGER"}));
    // parent_document_id is the only key here without an ON DELETE action.
    EXPECT_EQ(
        test::foreignKeysOf(db, "documents"),
        (Texts{"author_id -> employees(id) ON DELETE SET NULL", "cancelled_by -> employees(id) ON DELETE SET NULL",
               "parent_document_id -> documents(id)", "supplier_id -> suppliers(id) ON DELETE SET NULL"}));

    // prefix and year both carry PRIMARY KEY, so they form one composite key; the duplicate insert
    // at the end of this test relies on that.
    EXPECT_EQ(test::columnsOf(db, "document_numbers"),
              (Texts{"prefix TEXT NOT NULL PRIMARY KEY", "year INTEGER NOT NULL PRIMARY KEY",
                     "last_number INTEGER NOT NULL DEFAULT 0"}));
    EXPECT_EQ(test::definitionOf(db, "idx_documents_status"), "CREATE INDEX idx_documents_status ON documents(status)");
    EXPECT_EQ(test::definitionOf(db, "idx_documents_number"), "CREATE INDEX idx_documents_number ON documents(number)");
    db.exec("INSERT INTO document_numbers (prefix, year) VALUES ('ПН', 2024)");
    // The same ('ПН', 2024) pair a second time breaks the composite key and must throw.
    EXPECT_THROW(db.exec("INSERT INTO document_numbers (prefix, year) VALUES ('ПН', 2024)"), SqliteError);
}

// Documents of a version-3 file: the four of the old file plus some made at version 3, one of
// them in a file where a newer build had already added `posted_at`.
TEST(M004DocumentLifecycle, OlderDocumentsCountAsPostedOnTheDayTheyWereMade) {
    test::TempDir dir;
    test::makeDatabaseAtVersion(dir.file("kavro.db"), 3);
    SqliteConnection db(dir.file("kavro.db"));
    // Adding posted_at before the upgrade puts it at column index 8, which the last check of this
    // test relies on.
    db.exec("ALTER TABLE documents ADD COLUMN posted_at TEXT");
    db.exec(
        "INSERT INTO documents (id, type, status, created_at, posted_at) VALUES "
        "(5, 'writeoff', 'corrected', '2024-03-03 10:00:00', NULL), "
        "(6, 'receipt', 'posted', '2024-03-04 10:00:00', '2024-03-05 09:00:00'), "
        "(7, 'receipt', 'weird', '2024-03-06 10:00:00', NULL)");
    test::upgradeTo(db, 4);

    struct Case {
        int id;
        const char* status;
        SqlValue postedAt;
        SqlValue documentDate;
    };
    // Rows 1 to 4 come from the fixture and 5 to 7 from the insert above. Posted rows get
    // document_date from created_at and keep a posted_at they already had; for row 6 that gives
    // posted_at 2024-03-05 09:00 but document_date 2024-03-04 10:00. Row 7's unknown status
    // 'weird' ends up 'posted', with both dates taken from its created_at.
    const Case cases[] = {
        {1, "posted", "2024-02-28 09:00:00", "2024-02-28 09:00:00"},
        {2, "draft", nullptr, nullptr},
        {3, "posted", "2024-03-02 09:00:00", "2024-03-02 09:00:00"},
        {4, "cancelled", nullptr, nullptr},
        {5, "corrected", nullptr, nullptr},
        {6, "posted", "2024-03-05 09:00:00", "2024-03-04 10:00:00"},
        {7, "posted", "2024-03-06 10:00:00", "2024-03-06 10:00:00"},
    };
    for (const auto& c : cases) {
        // queryOne yields an empty result for a missing id; ASSERT_TRUE stops this test before
        // dereferencing it, and streaming c.id tags each failure with its row.
        const auto row = db.queryOne("SELECT * FROM documents WHERE id = ?", {c.id});
        ASSERT_TRUE(row) << c.id;
        EXPECT_EQ((*row)["status"].text(), c.status) << c.id;
        EXPECT_EQ((*row)["posted_at"], c.postedAt) << c.id;
        EXPECT_EQ((*row)["document_date"], c.documentDate) << c.id;
        EXPECT_EQ((*row)["number"].text(), "") << c.id;
    }
    // The column that was already there keeps its place.
    EXPECT_EQ(test::columnsOf(db, "documents")[8], "posted_at TEXT");
}

}  // namespace
}  // namespace kavro
