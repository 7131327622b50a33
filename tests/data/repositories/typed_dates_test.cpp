// Every operation that takes a date from a person holds it to the years the shop can mean: from
// 2000 to a year ahead. A date past that was once stored as «7994690487-05-13».

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/period.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/repositories/tax/tax_service.h"
#include "data/repositories/till_fixture.h"
#include "domain/models/supplier_requisites.h"

namespace kavro {
namespace {

using test::rub;

// Runs each person-dated write (supplier payment, supplier contract date, expense, contribution,
// patent) against the same dates. Each counts the rows its table gains.
class TypedDatesTest : public test::TillFixture {
protected:
    void SetUp() override {
        TillFixture::SetUp();
        // The supplier that the payment operation pays.
        supplierId = repo().suppliers().saveSupplier(std::nullopt, "ООО «Зерно»", "", "").id();
        // Reads the rent category's id, not a count, through count(). It reads 0 when no such row
        // exists.
        rentId = count("SELECT id FROM expense_categories WHERE code = 'rent'");
    }

    // Each operation with the date it is given; the written rows are its trace.
    struct Operation {
        const char* name;
        // Performs the write with the given date. It either adds one row or throws.
        std::function<void(Instant)> run;
        // A COUNT query on the table this operation writes to.
        const char* rows;
    };
    // Built per call, so the lambdas capture this test's own fixture.
    std::vector<Operation> operations() {
        return {
            {"supplier payment",
             [this](Instant date) {
                 repo().suppliers().paySupplier(rub(100), cashierId, SupplierPaymentKind::payment, "bank", "", date,
                                                supplierId);
             },
             "SELECT COUNT(*) FROM supplier_payments"},
            {"supplier contract",
             [this](Instant date) {
                 // The date goes in as the contract date inside the requisites, not as a row
                 // stamp.
                 repo().suppliers().saveSupplier(std::nullopt, "ООО «Мука»", "", "",
                                                 SupplierRequisites({.contractDate = date}));
             },
             "SELECT COUNT(*) FROM suppliers"},
            {"expense",
             [this](Instant date) {
                 repo().expenses().addExpense(rub(100), rentId, "", "", cashierId, "", "bank", date);
             },
             "SELECT COUNT(*) FROM expenses"},
            {"contribution", [this](Instant date) { repo().tax().recordContribution(rub(100), "", date); },
             "SELECT COUNT(*) FROM tax_payments"},
            {"patent",
             [this](Instant date) { repo().tax().savePatent(rub(100), "Розница", "", date, date + 30 * 86'400); },
             "SELECT COUNT(*) FROM patents"},
        };
    }

    std::int64_t supplierId = 0;
    std::int64_t rentId = 0;
};

// Accepted dates run from 01.01.2000 to the end of the local day a year after today. So 20:00 on
// 10.03.2027 passes and midnight of 11.03.2027 does not.
TEST_F(TypedDatesTest, DatesBefore2000OrMoreThanAYearAheadAreRefusedBeforeAnythingIsWritten) {
    const std::string refused = "Дата должна быть не раньше 01.01.2000 и не позже чем через год";
    // Today is 10.03.2026 in Moscow.
    const struct {
        const char* what;
        Instant date;
        bool passes;
    } dates[] = {
        {"31.12.1999", localInstant(1999, 12, 31, 12, 0), false},
        {"01.01.2000", localInstant(2000, 1, 1), true},
        {"today", kNow, true},
        {"10.03.2027", localInstant(2027, 3, 10, 20, 0), true},
        {"11.03.2027", localInstant(2027, 3, 11), false},
        {"year 7994690487", 252'288'000'000'000'000, false},
    };
    for (const Operation& operation : operations()) {
        for (const auto& d : dates) {
            SCOPED_TRACE(std::string(operation.name) + " on " + d.what);
            // An accepted date must add exactly one row and a refused one none, so a refusal after
            // a write would show here.
            const std::int64_t before = count(operation.rows);
            EXPECT_EQ(refusal([&] { operation.run(d.date); }), d.passes ? "(accepted)" : refused);
            EXPECT_EQ(count(operation.rows), before + (d.passes ? 1 : 0));
        }
    }
    // Every stored payment date lies between the text bounds '1999' and '2028'.
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_payments WHERE paid_at NOT BETWEEN '1999' AND '2028'"), 0);
}

// A patent's end is held to one year after its start, not after today. Ending exactly on
// 01.01.2028 passes; a day later is refused.
TEST_F(TypedDatesTest, APatentRunsForAYearAtMost) {
    const std::string wrong = "Период патента задан неверно";
    const Instant start = localInstant(2027, 1, 1);
    // An end equal to the start is refused just like an end before it.
    EXPECT_EQ(refusal([&] { repo().tax().savePatent(rub(100), "Розница", "", start, start); }), wrong);
    EXPECT_EQ(refusal([&] { repo().tax().savePatent(rub(100), "Розница", "", start, localInstant(2028, 1, 2)); }),
              wrong);
    EXPECT_EQ(count("SELECT COUNT(*) FROM patents"), 0);
    // Bought in March for the whole next year: its end lies more than a year after today.
    repo().tax().savePatent(rub(100), "Розница", "", start, localInstant(2027, 12, 31));
    repo().tax().savePatent(rub(100), "Ремонт", "", start, localInstant(2028, 1, 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM patents"), 2);
}

}  // namespace
}  // namespace kavro
