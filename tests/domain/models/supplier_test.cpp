/*
 * Checks Supplier::fromMap, which reads a supplier and its SupplierRequisites from one flat row,
 * and also SupplierRequisites::fromMap on its own. Text requisites come back as stored and the
 * contract date is read as a UTC instant. Payment days become a whole number and the credit limit
 * is read in kopecks. NULL and missing columns read as empty text, no date, zero days and zero
 * money.
 */
#include "domain/models/supplier.h"

#include <gtest/gtest.h>

#include "core/sql/sql_row.h"

namespace kavro {
namespace {

TEST(SupplierTest, ReadsTheSupplierAndItsRequisitesFromOneRow) {
    const Supplier s = Supplier::fromMap(SqlRow{{"id", 4},
                                                {"name", "Ромашка"},
                                                {"phone", "+7 900 000-00-00"},
                                                {"note", "по вторникам"},
                                                {"archived", 0},
                                                {"full_name", "ООО «Ромашка»"},
                                                {"inn", "7701234567"},
                                                {"kpp", "770101001"},
                                                {"ogrn", "1027700000000"},
                                                {"legal_address", "Москва, ул. Лесная, 1"},
                                                {"actual_address", "Москва, ул. Полевая, 2"},
                                                {"bank_name", "Банк"},
                                                {"bank_bik", "044525000"},
                                                {"bank_account", "40702810000000000001"},
                                                {"correspondent_account", "30101810400000000225"},
                                                {"contact_person", "Иванов И. И."},
                                                {"email", "zakaz@romashka.ru"},
                                                {"contract_number", "17/2026"},
                                                {"contract_date", "2026-01-15 00:00:00"},
                                                {"payment_days", 14},
                                                {"credit_limit_minor", 5000000}});
    EXPECT_EQ(s.id(), 4);
    EXPECT_EQ(s.name(), "Ромашка");
    EXPECT_EQ(s.phone(), "+7 900 000-00-00");
    EXPECT_EQ(s.note(), "по вторникам");
    const SupplierRequisites& r = s.requisites();
    EXPECT_EQ(r.fullName(), "ООО «Ромашка»");
    EXPECT_EQ(r.inn(), "7701234567");
    EXPECT_EQ(r.kpp(), "770101001");
    EXPECT_EQ(r.ogrn(), "1027700000000");
    EXPECT_EQ(r.legalAddress(), "Москва, ул. Лесная, 1");
    EXPECT_EQ(r.actualAddress(), "Москва, ул. Полевая, 2");
    EXPECT_EQ(r.bankName(), "Банк");
    EXPECT_EQ(r.bankBik(), "044525000");
    EXPECT_EQ(r.bankAccount(), "40702810000000000001");
    EXPECT_EQ(r.correspondentAccount(), "30101810400000000225");
    EXPECT_EQ(r.contactPerson(), "Иванов И. И.");
    EXPECT_EQ(r.email(), "zakaz@romashka.ru");
    EXPECT_EQ(r.contractNumber(), "17/2026");
    // contract_date is stored with a space and reads as the same instant as the Z form. The result
    // is optional because a supplier may have no contract date.
    EXPECT_EQ(r.contractDate(), Period::parseSql(std::string("2026-01-15T00:00:00Z")));
    EXPECT_EQ(r.paymentDays(), 14);
    EXPECT_EQ(r.creditLimitMoney(), Money::fromMinor(5000000));
}

// The suppliers table keeps the nullable phone and note of its first version.
TEST(SupplierTest, NullsAndMissingRequisitesReadAsEmpty) {
    // Besides the NULL phone and note only id and name are given, so every requisite column is
    // absent.
    const Supplier s = Supplier::fromMap(SqlRow{{"id", 1}, {"name", "Старый"}, {"phone", nullptr}, {"note", nullptr}});
    EXPECT_EQ(s.phone(), "");
    EXPECT_EQ(s.note(), "");
    EXPECT_EQ(s.requisites().inn(), "");
    // A missing contract date is nullopt, not the clock time used for missing creation times.
    EXPECT_EQ(s.requisites().contractDate(), std::nullopt);
    EXPECT_EQ(s.requisites().paymentDays(), 0);
    EXPECT_EQ(s.requisites().creditLimitMoney(), Money::zero);
}

TEST(SupplierRequisitesTest, PaymentDaysAreTruncatedToWholeDays) {
    const struct {
        SqlValue stored;
        std::int64_t days;
    } cases[] = {{30, 30}, {7.9, 7}, {"10", 10}, {nullptr, 0}, {"скоро", 0}};
    for (const auto& c : cases) {
        // SupplierRequisites::fromMap needs no id or name; a row with payment_days alone is
        // enough.
        EXPECT_EQ(SupplierRequisites::fromMap(SqlRow{{"payment_days", c.stored}}).paymentDays(), c.days)
            << "stored: " << c.stored.text();
    }
}

}  // namespace
}  // namespace kavro
