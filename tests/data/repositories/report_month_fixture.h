#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/time/app_clock.h"
#include "data/repositories/till_fixture.h"

namespace kavro::test {

// A small shop's February 2024, built through the real operations and then dated by hand, so the
// reports over it can be checked with pencil and paper. The clock stands at 2024-03-10 12:00
// Moscow time (09:00 UTC); times below are local. Each product has one unit cost, so average
// costing gives it to every sale: cocoa 118,00, honey 60,00, sugar 30,00 ₽.
//
//  01.02 09:00  deposit 2 000,00 in cash
//  03.02 11:00  S1 cash: cocoa 3, honey 2 = 800,00 less 80,00 discount -> 720,00 (cost 474,00)
//  04.02 10:00  R1 partial return from S1: honey 1 -> refund 90,00 in cash (cost 60,00)
//  05.02 12:00  E1 rent 200,00 by card
//  10.02 15:00  S2 card: cocoa 2, sugar 4 = 600,00 (cost 356,00)
//  12.02 12:00  E2 utilities 100,00 in cash
//  13.02 12:00  E3 other 150,00 in cash, deleted later (its cash stays out)
//  14.02 12:00  S3 cash by Boris: cocoa 1 = 200,00 (cost 118,00)
//  15.02 10:00  R2 whole return of S3 -> refund 200,00 in cash (cost 118,00)
//  20.02 18:00  S4 mixed: cocoa 1, honey 2 = 400,00, 150,00 cash + 250,00 card (cost 238,00)
//  25.02 10:00  write-off posted 50,00; 26.02 a cancelled write-off 30,00 and a receipt 1 000,00
//
// Outside the month: salt sold 61 days before now, pepper 59 days before now, vanilla sold on
// 02.03 and returned; tea (stock 10, low-stock threshold 10) never sold.
class ReportMonthFixture : public TillFixture {
public:
    static constexpr Instant kMonthNow = 1710061200;  // 2024-03-10 09:00:00 UTC

    void SetUp() override;

    // Local wall-clock time in 2024 (TZ is Europe/Moscow).
    static Instant at(int month, int day, int hour, int minute = 0);
    Instant firstDay() const { return at(2, 1, 0); }
    Instant lastDay() const { return at(2, 29, 0); }

    // Re-dates a sale with its cash row, a return with its cash row, an expense's cash row.
    void dateSale(std::int64_t saleId, Instant when);
    void dateReturn(std::int64_t returnId, Instant when);
    void dateCash(const std::string& refType, std::int64_t refId, Instant when);
    std::int64_t addProduct(const std::string& name, Money price, Money cost, double stock);
    std::int64_t insertDocument(const std::string& type, const std::string& status, Money total, Instant createdAt,
                                const std::string& note = {}, SqlValue supplierId = {});
    void insertDocumentLine(std::int64_t documentId, double qty);
    std::int64_t category(const std::string& code);

    std::int64_t cocoaId = 0;
    std::int64_t honeyId = 0;
    std::int64_t sugarId = 0;
    std::int64_t saltId = 0;
    std::int64_t pepperId = 0;
    std::int64_t vanillaId = 0;
    std::int64_t borisId = 0;
    std::int64_t s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    std::int64_t deletedExpenseId = 0;

private:
    AppClock::FixedNow monthNow_{kMonthNow};
};

}  // namespace kavro::test
