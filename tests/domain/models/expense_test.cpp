/*
 * Checks that an expense and an expense category are read from a database row. A spend time that
 * is missing or unreadable falls back to the current time of the application clock. An expense
 * counts as supported by a document when it has either a document number or an attachment path. A
 * category needs an id, and a row without one throws invalid_argument.
 */
#include "domain/models/expense.h"

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "domain/models/expense_category.h"

namespace kavro {
namespace {

TEST(ExpenseTest, ReadsAListedExpense) {
    const Expense e = Expense::fromMap(SqlRow{{"id", 8},
                                              {"category_name", "Аренда"},
                                              {"amount_minor", 3000000},
                                              {"spent_at", "2026-04-01 07:00:00"},
                                              {"counterparty", "ИП Сидоров"},
                                              {"document_number", "45"},
                                              {"attachment_path", ""},
                                              {"note", "апрель"}});
    EXPECT_EQ(e.id(), 8);
    EXPECT_EQ(e.categoryName(), "Аренда");
    EXPECT_EQ(e.amountMoney(), Money::fromMinor(3000000));
    // The spend time is parsed by the same SQL time reader as Period, so both must agree.
    EXPECT_EQ(e.spentAt(), *Period::parseSql(std::string("2026-04-01 07:00:00")));
    EXPECT_EQ(e.counterparty(), "ИП Сидоров");
    EXPECT_EQ(e.documentNumber(), "45");
    EXPECT_EQ(e.note(), "апрель");
}

TEST(ExpenseTest, UnreadableTimeIsNow) {
    const Instant fixed = 1'760'000'000;
    // Pins the clock so the fallback "now" is a known value.
    AppClock::FixedNow clock(fixed);
    EXPECT_EQ(Expense::fromMap(SqlRow{{"id", 1}, {"spent_at", ""}}).spentAt(), fixed);
    // A missing column is treated like an empty one.
    EXPECT_EQ(Expense::fromMap(SqlRow{{"id", 1}}).spentAt(), fixed);
}

// Either a number or an attachment counts as support. Null values behave like empty strings.
TEST(ExpenseTest, SupportingDocumentIsANumberOrAnAttachment) {
    const struct {
        SqlValue number;
        SqlValue attachment;
        bool supported;
    } cases[] = {
        {"", "", false},
        {nullptr, nullptr, false},
        {"45", "", true},
        {"", "/home/shop/scan.pdf", true},
        {"45", "/home/shop/scan.pdf", true},
    };
    for (const auto& c : cases) {
        const Expense e =
            Expense::fromMap(SqlRow{{"id", 1}, {"document_number", c.number}, {"attachment_path", c.attachment}});
        EXPECT_EQ(e.hasSupportingDocument(), c.supported)
            << "number '" << c.number.text() << "', attachment '" << c.attachment.text() << "'";
    }
}

TEST(ExpenseCategoryTest, ReadsIdAndName) {
    // The code column is not part of what these checks read.
    const ExpenseCategory c = ExpenseCategory::fromMap(SqlRow{{"id", 3}, {"code", "rent"}, {"name", "Аренда"}});
    EXPECT_EQ(c.id(), 3);
    EXPECT_EQ(c.name(), "Аренда");
    // Without an id the row is refused with invalid_argument.
    EXPECT_THROW(ExpenseCategory::fromMap(SqlRow{{"name", "Без id"}}), std::invalid_argument);
}

}  // namespace
}  // namespace kavro
