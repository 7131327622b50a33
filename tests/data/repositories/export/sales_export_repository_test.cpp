/*
 * Tests for the sales CSV export. It writes every sale created in a period of local days to a file
 * named after the export day, in an exports folder beside the database. The file is built as a
 * temporary file and then moved into place. Each test reads the file back as bytes, lists the
 * exports folder and checks the data.exported audit rows. A successful export adds one audit row.
 * A failed one leaves the earlier file as it was and adds no audit row.
 */
#include "data/repositories/export/sales_export_repository.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "data/repositories/till_fixture.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

// The UTF-8 byte order mark that every exported file starts with, ahead of the semicolon-separated
// header.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader = "Номер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат\n";
const std::string kNbsp = "\u00A0";

class SalesExportTest : public test::TillFixture {
public:
    void SetUp() override {
        TillFixture::SetUp();
        // The fixture has made no sale; every sale below is written with its figures.
        exports = fs::path(db().path()).parent_path() / "exports";
        // The name carries the day the export is made, not the period exported.
        expectedPath = (exports / "sales-2026-03-10.csv").string();
    }

    // Writes a sale row directly with its figures in minor units. It defaults to cash, not
    // returned and store 1, and returns the new sale id.
    std::int64_t insertSale(const std::string& createdAt, std::int64_t total, std::int64_t cost,
                            const std::string& method = "cash", SqlValue returnedAt = {}, int store = 1) {
        db().execute(
            "INSERT INTO sales (total_minor, cost_total_minor, payment_method, returned_at, created_at, "
            "store_id) VALUES (?, ?, ?, ?, ?, ?)",
            {total, cost, method, returnedAt, createdAt, store});
        return db().lastInsertRowid();
    }
    // Both ends are local days in March 2026. The sale at 00:00 on the day after the last one is
    // left out, so the last day counts whole.
    std::string exportMarch(int firstDay = 1, int lastDay = 31) {
        return repo().salesExport().exportSalesCsv(localInstant(2026, 3, firstDay), localInstant(2026, 3, lastDay));
    }
    static std::string read(const std::string& path) {
        // Opened in binary so the bytes, including the byte order mark and line ends, are compared
        // unchanged.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<SqlRow> exported() {
        return rows("SELECT * FROM audit_log WHERE action = 'data.exported' ORDER BY id");
    }
    std::vector<std::string> filesInExports() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(exports)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path exports;
    std::string expectedPath;
};

TEST_F(SalesExportTest, OneCashSaleByteForByte) {
    // The time is stored as 11:07 and exported as 14:07, three hours later, in ISO form with
    // milliseconds.
    insertSale("2026-03-05 11:07:00", 123450, 100000);  // 14:07 in Moscow
    const std::string path = exportMarch();
    EXPECT_EQ(path, expectedPath);
    // The totals are shown with a no-break thousands separator and a comma before the kopecks:
    // 123450 minor units is 1 234,50 and the cost is 1 000,00. The profit, 234,50, is total less
    // cost. Cash reads Наличные, and the returned column is empty.
    EXPECT_EQ(read(path), kBom + kHeader + "1;\"2026-03-05T14:07:00.000\";1" + kNbsp + "234,50;1" + kNbsp +
                              "000,00;234,50;Наличные;\n");
    // Only the file itself: the temporary one it was written as is gone.
    EXPECT_EQ(filesInExports(), std::vector<std::string>{"sales-2026-03-10.csv"});

    const std::vector<SqlRow> audit = exported();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0]["entity"].text(), "sales");
    EXPECT_TRUE(audit[0]["entity_id"].isNull());
    EXPECT_EQ(audit[0]["old_value"].text(), "");
    EXPECT_EQ(audit[0]["new_value"].text(), path);
    // The reason gives the number of sales written.
    EXPECT_EQ(audit[0]["reason"].text(), "1 чеков");
}

TEST_F(SalesExportTest, LinesOfThePeriodInIdOrder) {
    insertSale("2026-02-28 20:59:00", 100, 50);  // 23:59 the day before
    insertSale("2026-03-02 09:00:00", 100000, 40000, "mixed");
    insertSale("2026-02-28 21:30:00", 5000, 7550, "card", "2026-03-03 10:00:00");  // 00:30 on the first day
    insertSale("2026-03-04 12:00:00", 99, 0, "cash", {}, 2);                       // another store
    insertSale("2026-03-04 xx", 1, 1);                                             // unreadable time
    insertSale("2026-03-05 21:00:00", 1, 1);                                       // 00:00 the day after

    exportMarch(1, 5);
    // The mixed sale reads as Карта. The returned sale is marked Да with a negative profit of
    // 50,00 - 75,50. The store 2 sale is still exported. The sale with an unreadable time is
    // written with 2026-03-10T12:00.
    EXPECT_EQ(read(expectedPath), kBom + kHeader + "2;\"2026-03-02T12:00:00.000\";1" + kNbsp +
                                      "000,00;400,00;600,00;Карта;\n"
                                      "3;\"2026-03-01T00:30:00.000\";50,00;75,50;-25,50;Карта;Да\n"
                                      "4;\"2026-03-04T15:00:00.000\";0,99;0,00;0,99;Наличные;\n"
                                      "5;\"2026-03-10T12:00:00.000\";0,01;0,01;0,00;Наличные;\n");
    EXPECT_EQ(exported().back()["reason"].text(), "4 чеков");
}

TEST_F(SalesExportTest, SameDayExportReplacesTheFileAndAnEmptyPeriodIsTheHeader) {
    // The first export writes one sale line, and the second, made the same day over an empty span,
    // replaces that file with just the byte order mark and header.
    insertSale("2026-03-05 11:07:00", 100, 0);
    exportMarch();
    const std::string path = exportMarch(20, 21);
    EXPECT_EQ(read(path), kBom + kHeader);
    EXPECT_EQ(filesInExports().size(), 1u);
    ASSERT_EQ(exported().size(), 2u);
    EXPECT_EQ(exported()[1]["reason"].text(), "0 чеков");
}

// Only leftovers named like a sales export plus .tmp are removed. The other .tmp files are kept,
// whatever their name.
TEST_F(SalesExportTest, WhatAStoppedExportLeftIsRemovedByTheNextOne) {
    fs::create_directories(exports);
    for (const char* name :
         {"sales-2026-03-09.csv.tmp", "sales-2026-03-10.csv.tmp", "notes.tmp", "sales-old.csv.tmp"}) {
        std::ofstream(exports / name) << "обрывок";
    }
    exportMarch();
    std::vector<std::string> names = filesInExports();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.tmp", "sales-2026-03-10.csv", "sales-old.csv.tmp"}));
}

TEST_F(SalesExportTest, FailedWriteKeepsTheEarlierFileAndRecordsNothing) {
    insertSale("2026-03-05 11:07:00", 100, 0);
    fs::create_directories(exports);
    { std::ofstream(expectedPath, std::ios::binary) << "earlier export"; }

    // A disk that fills up after 16 bytes: the write fails part-way.
    rlimit saved{};
    // The current limit is saved so it can be put back right after the export.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignoring
    // it turns the overflow into a failed write.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string failure = refusal([&] { exportMarch(); });
    // The limit and handler are restored before any check, so the reads and later tests run
    // without the 16-byte cap.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(failure, "(accepted)");
    // The earlier file is untouched and no temporary file is left, so the export wrote only to its
    // temporary file.
    EXPECT_EQ(read(expectedPath), "earlier export");
    EXPECT_EQ(filesInExports(), std::vector<std::string>{"sales-2026-03-10.csv"});
    EXPECT_TRUE(exported().empty());
}

TEST_F(SalesExportTest, FolderOrNameThatCannotBeUsedFailsWithoutAnAuditRow) {
    // "exports" taken by a plain file: the folder cannot be made.
    { std::ofstream(exports.string()) << "x"; }
    EXPECT_NE(refusal([&] { exportMarch(); }), "(accepted)");
    fs::remove(exports);

    // The file's name taken by a folder: the finished file cannot be put in place.
    fs::create_directories(fs::path(expectedPath));
    EXPECT_NE(refusal([&] { exportMarch(); }), "(accepted)");
    EXPECT_EQ(filesInExports(), std::vector<std::string>{"sales-2026-03-10.csv"});
    EXPECT_TRUE(fs::is_directory(expectedPath));
    EXPECT_TRUE(exported().empty());
}

}  // namespace
}  // namespace kavro
