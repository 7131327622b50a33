/*
 * Checks DocumentStatus::parse and StockDocument::fromMap. parse matches three codes exactly and
 * maps every other stored value to posted, so older status texts and malformed cells still give a
 * posted document. fromMap reads a listed document row, taking older rouble totals and missing or
 * NULL columns into account.
 */
#include "domain/models/stock_document.h"

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "domain/models/document_status.h"

namespace kavro {
namespace {

TEST(DocumentStatusTest, ParseKnowsThreeCodesAndTakesEverythingElseAsPosted) {
    const struct {
        SqlValue stored;
        DocumentStatus::Value expected;
    } cases[] = {
        {"draft", DocumentStatus::draft},         {"cancelled", DocumentStatus::cancelled},
        {"corrected", DocumentStatus::corrected}, {"posted", DocumentStatus::posted},
        {"done", DocumentStatus::posted},         {"", DocumentStatus::posted},
        {nullptr, DocumentStatus::posted},        {"Draft", DocumentStatus::posted},
        {" draft", DocumentStatus::posted},       {1, DocumentStatus::posted},
    };
    // Matching is exact: "Draft", " draft", the integer 1, the empty string and NULL all fall
    // through to posted.
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentStatus::parse(c.stored), c.expected) << "stored: '" << c.stored.text() << "'";
    }
}

TEST(DocumentStatusTest, NamesReadBackAsTheSameStatus) {
    // Each status name, posted included, parses back to its own value, so name() and parse stay
    // inverse.
    for (const auto value :
         {DocumentStatus::draft, DocumentStatus::posted, DocumentStatus::cancelled, DocumentStatus::corrected}) {
        const DocumentStatus status(value);
        EXPECT_EQ(DocumentStatus::parse(std::string(status.name())), value) << status.name();
    }
}

TEST(StockDocumentTest, ReadsAListedDocument) {
    const StockDocument d = StockDocument::fromMap(SqlRow{{"id", 12},
                                                          {"type", "receipt"},
                                                          {"note", "Поставка"},
                                                          {"total_minor", 150000},
                                                          {"created_at", "2026-02-10 09:00:00"},
                                                          {"supplier_name", "ООО Ромашка"},
                                                          {"status", "draft"},
                                                          {"number", "ПН-2026-0004"},
                                                          {"external_number", "A-77"}});
    EXPECT_EQ(d.id(), 12);
    EXPECT_EQ(d.type(), "receipt");
    EXPECT_EQ(d.note(), "Поставка");
    EXPECT_EQ(d.totalMoney(), Money::fromMinor(150000));
    // Here the expected time is parsed from the same space-separated text the row holds, not from
    // a Z form.
    EXPECT_EQ(d.createdAt(), *Period::parseSql(std::string("2026-02-10 09:00:00")));
    EXPECT_EQ(d.supplierName(), "ООО Ромашка");
    EXPECT_EQ(d.status(), DocumentStatus::draft);
    EXPECT_EQ(d.number(), "ПН-2026-0004");
    EXPECT_EQ(d.externalNumber(), "A-77");
}

TEST(StockDocumentTest, DocumentOfAnOlderFileReadsAsPostedWithoutNumber) {
    const Instant fixed = 1'700'000'000;
    AppClock::FixedNow clock(fixed);
    // "done" is not a known code and reads as posted, and a total of 12.5 roubles gives 1250
    // kopecks. The missing number and the NULL supplier name read as empty, and the unparsable
    // creation text reads as the clock time.
    const StockDocument d = StockDocument::fromMap(SqlRow{{"id", 2},
                                                          {"type", "writeoff"},
                                                          {"total", 12.5},
                                                          {"status", "done"},
                                                          {"supplier_name", nullptr},
                                                          {"created_at", "не дата"}});
    EXPECT_EQ(d.status(), DocumentStatus::posted);
    EXPECT_EQ(d.totalMoney(), Money::fromMinor(1250));
    EXPECT_EQ(d.number(), "");
    EXPECT_EQ(d.supplierName(), "");
    EXPECT_EQ(d.createdAt(), fixed);
}

}  // namespace
}  // namespace kavro
