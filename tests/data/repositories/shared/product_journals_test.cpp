/*
 * Tests forEachProductJournal, which walks the products and hands a visitor each product's
 * opening, incoming, outgoing and total stock for an optional period. The walk runs either on one
 * connection or with a second connection taken from a SharedSnapshot. The fixture's visit helper
 * records everything the visitor receives, so the results of both modes can be compared. The
 * second test checks how an exception thrown by the visitor ends the walk and what state the
 * connection is left in.
 */
#include "data/repositories/shared/product_journals.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/period.h"
#include "data/db/shared_snapshot.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/stock_repository_fixture.h"

namespace kavro {
namespace {

// Everything a visitor receives for one product; defaulted equality lets whole visit sequences
// compare with EXPECT_EQ.
struct Visited {
    std::int64_t id;
    double opening, incoming, outgoing, total;
    friend bool operator==(const Visited&, const Visited&) = default;
};

class ProductJournalsTest : public test::StockRepositoryFixture {
protected:
    // Every movement is typed 'in' but keeps its signed qty; negative quantities show up as
    // outgoing in the journal, as the expected figures at the end of the first test show.
    void move(std::int64_t product, double qty, const std::string& at) {
        db().execute("INSERT INTO stock_movements (product_id, type, qty, created_at) VALUES (?, 'in', ?, ?)",
                     {product, qty, at});
    }

    // A null aside walks on db() alone; otherwise the given second connection is used. The boolean
    // argument is true in every call here.
    std::vector<Visited> visit(const std::optional<Period>& period, SqliteConnection* aside) {
        std::vector<Visited> seen;
        forEachProductJournal(
            db(), period,
            [&](const SqliteStatement& product, const ProductJournal& j) {
                seen.push_back({product.column(0).integer(), j.opening, j.incoming, j.outgoing, j.total});
            },
            true, aside);
        return seen;
    }
};

// The journal summed on a second connection's thread gives every product the figures the one
// connection gives, whatever part of the journal the period holds.
TEST_F(ProductJournalsTest, SummedAsideEveryProductGetsTheFiguresOfTheSingleConnection) {
    // Four products: one with movements before, inside and after the period, one with only earlier
    // movements, one with a movement inside the period, and one with none at all.
    const std::int64_t both = insertProduct("Оба");
    const std::int64_t before = insertProduct("До");
    const std::int64_t since = insertProduct("В периоде");
    const std::int64_t none = insertProduct("Без движений");
    move(both, 10, "2025-01-05 10:00:00");
    move(both, -3, "2025-03-02 10:00:00");
    move(both, 4, "2025-03-03 10:00:00");
    move(both, -1, "2025-05-01 10:00:00");  // after the period's end: only in the total
    move(before, 7.5, "2025-02-01 10:00:00");
    move(since, -2, "2025-03-10 10:00:00");
    for (int day = 1; day <= 9; ++day) move(before, 1, "2024-12-0" + std::to_string(day) + " 10:00:00");
    const Instant march = 1740787200;  // 2025-03-01 00:00 UTC
    const Instant april = 1743465600;
    const Instant june = 1748736000;
    // Periods: none, the month holding the in-period movements, a later one, and one with a much
    // earlier start ending at april; both modes must agree on each.
    const std::vector<std::optional<Period>> periods = {std::nullopt, Period(march, april), Period(june, june + 86400),
                                                        Period(1600000000, april)};
    for (const std::optional<Period>& period : periods) {
        SCOPED_TRACE(period ? period->toString() : "без периода");
        const std::vector<Visited> single = visit(period, nullptr);
        std::vector<Visited> asideSeen;
        {
            const SharedSnapshot snapshot(db());
            ASSERT_NE(snapshot.aside(), nullptr);
            asideSeen = visit(period, snapshot.aside());
        }
        EXPECT_EQ(asideSeen, single);
        ASSERT_EQ(single.size(), 4u);
        // The fourth product visited, the one without movements, must have every figure zero.
        EXPECT_EQ(single[3], (Visited{none, 0, 0, 0, 0}));
    }
    // For the first product the opening is 10 from the earlier movement, incoming is 4 and
    // outgoing is 3 inside the period, and the total 10 − 3 + 4 − 1 = 10 also counts the later
    // movement.
    EXPECT_EQ(visit(Period(march, april), nullptr)[0], (Visited{both, 10, 4, 3, 10}));
}

// A visit that fails stops the other thread, wherever it is, and its own failure is what the
// caller sees; the connection reads on afterwards.
TEST_F(ProductJournalsTest, AVisitThatThrowsStopsTheOtherThreadAndItsFailureIsTheOneSeen) {
    // 30000 products, each with one movement and written in one transaction, make the walk long,
    // so a throw at visit 1 lands at the start and one at visit 5000 lands partway through.
    db().exec("BEGIN");
    db().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
        "INSERT INTO products (name, stock) SELECT 'Товар ' || i, 1 FROM n");
    db().exec(
        "INSERT INTO stock_movements (product_id, type, qty, created_at) "
        "SELECT id, 'in', 1, '2025-01-01 10:00:00' FROM products");
    db().exec("COMMIT");
    for (const int stopAt : {1, 5000}) {
        int visits = 0;
        {
            const SharedSnapshot snapshot(db());
            ASSERT_NE(snapshot.aside(), nullptr);
            EXPECT_THROW(forEachProductJournal(
                             db(), Period(1740787200, 1743465600),
                             [&](const SqliteStatement&, const ProductJournal&) {
                                 if (++visits == stopAt) throw std::runtime_error("visit");
                             },
                             true, snapshot.aside()),
                         std::runtime_error);
        }
        // The visitor is not called after it throws; the connection is left in autocommit, outside
        // any transaction, and can still read all 30000 products.
        EXPECT_EQ(visits, stopAt);
        EXPECT_TRUE(db().autocommit());
        EXPECT_EQ(visit(std::nullopt, nullptr).size(), 30000u);
    }
}

}  // namespace
}  // namespace kavro
