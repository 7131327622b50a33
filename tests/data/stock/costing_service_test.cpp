/*
 * Tests CostingService against a real database opened in a temporary folder, driving receive,
 * issue and the read-only queries and checking the stored rows with raw SQL. The fixture's helpers
 * add products, receive batches, set the costing_method setting, and read back consumption rows,
 * leftover quantities and the stored average. HOME points at a temporary folder of its own before
 * the database opens. A parameterised table compares FIFO and average pricing of one issue.
 * Further tests cover issues with no batches, refused receipts, stock value, expiry lists, batch
 * order, rollback and the Batch value type.
 */
#include "data/stock/costing_service.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database/database_service.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

// One batch to receive: a quantity that may be fractional and a unit cost in minor units.
struct BatchSpec {
    double qty;
    std::int64_t costMinor;
};

// A consumption row with its batch given by position in the test's receive list, not by row id, so
// expected values can be written before ids exist. The defaulted == and the << output let
// EXPECT_EQ compare and print vectors of them.
struct Consumption {
    std::int64_t batchIndex;
    double qty;
    std::int64_t costMinor;
    friend bool operator==(const Consumption&, const Consumption&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Consumption& c) {
        return os << "{batch " << c.batchIndex << ", qty " << c.qty << ", cost " << c.costMinor << "}";
    }
};

class CostingServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = DatabaseService::open(dir_.path().string());
        costing_ = std::make_unique<CostingService>(database_->connectionProvider());
    }

    SqliteConnection& db() { return database_->db(); }

    // Card cost and stored average go straight into the row, so a test can start from any average
    // without receipts.
    std::int64_t addProduct(std::int64_t costMinor = 0, std::int64_t avgCostMinor = 0) {
        db().execute("INSERT INTO products (name, cost_minor, avg_cost_minor) VALUES ('Чай', ?, ?)",
                     {costMinor, avgCostMinor});
        return db().lastInsertRowid();
    }

    // Receives in list order, so index 0 is the oldest batch; ids come back in that same order.
    std::vector<std::int64_t> receiveAll(std::int64_t productId, const std::vector<BatchSpec>& batches) {
        std::vector<std::int64_t> ids;
        for (const BatchSpec& b : batches)
            ids.push_back(costing_->receive(Money::fromMinor(b.costMinor), productId, b.qty));
        return ids;
    }

    // An upsert, so a test can change the method several times.
    void setMethod(const std::string& code) {
        db().execute(
            "INSERT INTO settings (key, value) VALUES ('costing_method', ?) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            {code});
    }

    std::vector<Consumption> consumptions(const std::vector<std::int64_t>& batchIds, const std::string& refType,
                                          std::int64_t refId) {
        std::vector<Consumption> out;
        for (const SqlRow& row : db().query(
                 "SELECT batch_id, qty, cost_minor FROM stock_batch_consumption WHERE ref_type = ? AND ref_id = ? "
                 "ORDER BY id",
                 {refType, refId})) {
            // A batch id missing from batchIds leaves -1, which matches no expected Consumption.
            std::int64_t index = -1;
            for (std::size_t i = 0; i < batchIds.size(); ++i) {
                if (batchIds[i] == row["batch_id"].integer()) index = static_cast<std::int64_t>(i);
            }
            out.push_back({index, *row["qty"].toDouble(), row["cost_minor"].integer()});
        }
        return out;
    }

    double qtyLeft(std::int64_t batchId) {
        return *db().scalar("SELECT qty_left FROM stock_batches WHERE id = ?", {batchId}).toDouble();
    }

    std::int64_t storedAverage(std::int64_t productId) {
        return db().scalar("SELECT avg_cost_minor FROM products WHERE id = ?", {productId}).integer();
    }

    // The table name is pasted into the SQL text, so it is called only with fixed names here.
    std::int64_t count(const std::string& table) { return db().scalar("SELECT COUNT(*) FROM " + table).integer(); }

    // home_ and homeEnv_ are declared before dir_ and database_, so HOME is set before SetUp opens
    // the database; members are destroyed in reverse order, so HOME is put back only after the
    // database is gone.
    test::TempDir home_;
    test::ScopedEnv homeEnv_{"HOME", home_.path().c_str()};
    test::TempDir dir_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<CostingService> costing_;
};

struct IssueCase {
    const char* name;
    std::vector<BatchSpec> batches;
    double issued;
    const char* method;
    std::int64_t totalMinor;
    std::int64_t unitMinor;
    std::vector<Consumption> consumed;  // batch index, quantity, unit cost
    std::vector<double> left;           // qty_left of each batch afterwards
    std::int64_t averageAfterMinor;
};

// Names the case in test listings and failures instead of dumping its bytes.
void PrintTo(const IssueCase& c, std::ostream* os) { *os << c.name; }

class CostingIssueTable : public CostingServiceTest, public ::testing::WithParamInterface<IssueCase> {};

// For the first row, 2 at 100,00 and 3 at 130,00, issuing 4 costs 2 x 100,00 + 2 x 130,00 = 460,00
// by FIFO, or 4 x 118,00 = 472,00 by average. Both methods take the oldest batch first, leaving 1
// at 130,00, so the stored average becomes 130,00.
TEST_P(CostingIssueTable, PricesTheIssueAndConsumesOldestFirst) {
    const IssueCase& c = GetParam();
    setMethod(c.method);
    const std::int64_t product = addProduct();
    const std::vector<std::int64_t> ids = receiveAll(product, c.batches);

    // The reference 77 and the type sale are what consumptions filters on below.
    const CostOfGoods cost = costing_->issue(product, 77, "sale", c.issued);

    EXPECT_EQ(cost.total.minor(), c.totalMinor);
    EXPECT_EQ(cost.unit.minor(), c.unitMinor);
    EXPECT_EQ(consumptions(ids, "sale", 77), c.consumed);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_DOUBLE_EQ(qtyLeft(ids[i]), c.left[i]) << "batch " << i;
    EXPECT_EQ(storedAverage(product), c.averageAfterMinor);
}

// Traces: the first-batch rows leave 0.5 at 100,00 and 3 at 130,00, so 440,00 / 3.5 = 125,714
// gives 125,71. Uncovered FIFO is 100,00 + 200,02 + 100,01 = 400,03. Fractional FIFO is 50,00 +
// 5,00 = 55,00, or 27,50 a unit. When an issue uses up every batch, the stored average stays the
// one from before the issue: 100,01, and 3,33 in the last row.
INSTANTIATE_TEST_SUITE_P(
    FifoAgainstAverage, CostingIssueTable,
    ::testing::Values(
        // 2 at 100,00 then 3 at 130,00; average before the issue 590,00 / 5 = 118,00.
        IssueCase{"two_batches_fifo",
                  {{2, 10000}, {3, 13000}},
                  4,
                  "fifo",
                  46000,
                  11500,
                  {{0, 2, 10000}, {1, 2, 13000}},
                  {0, 1},
                  13000},
        IssueCase{"two_batches_average",
                  {{2, 10000}, {3, 13000}},
                  4,
                  "average",
                  47200,
                  11800,
                  {{0, 2, 10000}, {1, 2, 13000}},
                  {0, 1},
                  13000},
        // Within the first batch both methods consume the same; only the price differs.
        IssueCase{"first_batch_only_fifo",
                  {{2, 10000}, {3, 13000}},
                  1.5,
                  "fifo",
                  15000,
                  10000,
                  {{0, 1.5, 10000}},
                  {0.5, 3},
                  12571},
        IssueCase{"first_batch_only_average",
                  {{2, 10000}, {3, 13000}},
                  1.5,
                  "average",
                  17700,
                  11800,
                  {{0, 1.5, 10000}},
                  {0.5, 3},
                  12571},
        // 1 at 100,00 and 2 at 100,01: average 300,02 / 3 = 100,0067 -> 100,01. Issuing 4 leaves
        // 1 uncovered, priced at that average and with no consumption row; FIFO ends a kopeck lower.
        IssueCase{"uncovered_rest_fifo",
                  {{1, 10000}, {2, 10001}},
                  4,
                  "fifo",
                  40003,
                  10001,
                  {{0, 1, 10000}, {1, 2, 10001}},
                  {0, 0},
                  10001},
        IssueCase{"uncovered_rest_average",
                  {{1, 10000}, {2, 10001}},
                  4,
                  "average",
                  40004,
                  10001,
                  {{0, 1, 10000}, {1, 2, 10001}},
                  {0, 0},
                  10001},
        // Fractions: 1.5 x 33,33 = 49,995 rounds half-up to 50,00 per batch line.
        IssueCase{"fractional_fifo",
                  {{1.5, 3333}, {1, 1000}},
                  2,
                  "fifo",
                  5500,
                  2750,
                  {{0, 1.5, 3333}, {1, 0.5, 1000}},
                  {0, 0.5},
                  1000},
        // Average 59,995 / 2.5 = 23,998 -> 24,00.
        IssueCase{"fractional_average",
                  {{1.5, 3333}, {1, 1000}},
                  2,
                  "average",
                  4800,
                  2400,
                  {{0, 1.5, 3333}, {1, 0.5, 1000}},
                  {0, 0.5},
                  1000},
        // Unit cost 10,00 / 3 = 3,333... rounds to 3,33.
        IssueCase{
            "unit_cost_rounded", {{1, 0}, {2, 500}}, 3, "fifo", 1000, 333, {{0, 1, 0}, {1, 2, 500}}, {0, 0}, 333}),
    [](const auto& info) { return std::string(info.param.name); });

// A new product each round has no batches. A zero stored average falls back to the card cost, 2 x
// 50,00 = 100,00, while 70,00 stored gives 140,00. Both methods agree, and no consumption row is
// written.
TEST_F(CostingServiceTest, IssueWithoutOpenBatchesCostsTheStoredAverageElseTheCardCost) {
    struct Case {
        std::int64_t cardCost;
        std::int64_t storedAverage;
        const char* method;
        std::int64_t expectedTotal;
    };
    for (const Case& c : {Case{5000, 0, "fifo", 10000}, Case{5000, 0, "average", 10000},
                          Case{5000, 7000, "fifo", 14000}, Case{5000, 7000, "average", 14000}}) {
        setMethod(c.method);
        const std::int64_t product = addProduct(c.cardCost, c.storedAverage);
        const CostOfGoods cost = costing_->issue(product, 1, "document", 2);
        EXPECT_EQ(cost.total.minor(), c.expectedTotal) << c.method << " avg " << c.storedAverage;
        EXPECT_EQ(cost.unit.minor(), c.expectedTotal / 2);
    }
    EXPECT_EQ(count("stock_batch_consumption"), 0);
    // An unknown product id gives a zero average rather than an error.
    EXPECT_EQ(costing_->averageCost(999999), Money::zero);
}

TEST_F(CostingServiceTest, NonPositiveIssueCostsNothingAndWritesNothing) {
    const std::int64_t product = addProduct();
    const std::int64_t batch = receiveAll(product, {{3, 1000}}).front();
    for (double qty : {0.0, -1.0}) {
        // CostOfGoods{} is the value-initialised result, zero total and zero unit.
        EXPECT_EQ(costing_->issue(product, 5, "sale", qty), (CostOfGoods{}));
    }
    EXPECT_DOUBLE_EQ(qtyLeft(batch), 3);
    EXPECT_EQ(count("stock_batch_consumption"), 0);
}

TEST_F(CostingServiceTest, ReceiveRefusesNonPositiveQuantities) {
    const std::int64_t product = addProduct();
    for (double qty : {0.0, -2.0}) {
        try {
            costing_->receive(Money::fromMinor(100), product, qty);
            // FAIL returns from the test body, so reaching it when receive does not throw ends the
            // test as failed.
            FAIL() << "receive of " << qty << " was accepted";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "Количество поступления должно быть больше нуля");
        }
    }
    // Neither refused receipt left a batch row behind.
    EXPECT_EQ(count("stock_batches"), 0);
}

TEST_F(CostingServiceTest, ReceiveStoresTheBatchAndRefreshesTheAverage) {
    db().execute("INSERT INTO suppliers (name) VALUES ('ООО Ромашка')");
    const std::int64_t supplier = db().lastInsertRowid();
    const std::int64_t product = addProduct(9999);

    // The first receipt sets the average to its own 10,00, ignoring the card cost 99,99.
    const std::int64_t first = costing_->receive(Money::fromMinor(1000), product, 1, "П-1", std::nullopt, supplier);
    EXPECT_EQ(storedAverage(product), 1000);
    costing_->receive(Money::fromMinor(2000), product, 3);
    EXPECT_EQ(storedAverage(product), 1750);  // (10,00 + 60,00) / 4

    const std::optional<SqlRow> row = db().queryOne("SELECT * FROM stock_batches WHERE id = ?", {first});
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["product_id"].integer(), product);
    EXPECT_EQ((*row)["supplier_id"].integer(), supplier);
    EXPECT_TRUE((*row)["document_id"].isNull());
    EXPECT_TRUE((*row)["expires_at"].isNull());
    EXPECT_EQ((*row)["batch_number"].text(), "П-1");
    EXPECT_DOUBLE_EQ(*(*row)["qty"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(*(*row)["qty_left"].toDouble(), 1);

    // The first batch has a supplier and the second has none, which must read back as an empty
    // name.
    const std::vector<Batch> batches = costing_->batchesOf(product);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].supplierName(), "ООО Ромашка");
    EXPECT_EQ(batches[1].supplierName(), "");
}

// FIFO takes the 10,00 batch first, so the average moves to 30,00. The second issue empties
// everything, and the average neither drops to zero nor falls back to the card cost 1,00.
TEST_F(CostingServiceTest, AverageKeepsItsLastValueOnceEveryBatchIsUsedUp) {
    setMethod("fifo");
    const std::int64_t product = addProduct(100);
    receiveAll(product, {{1, 1000}, {1, 3000}});
    costing_->issue(product, 1, "sale", 1);
    EXPECT_EQ(storedAverage(product), 3000);  // only the newer batch is left
    costing_->issue(product, 2, "sale", 1);
    EXPECT_EQ(storedAverage(product), 3000);
    EXPECT_EQ(costing_->averageCost(product).minor(), 3000);
    // Selling on with nothing left keeps pricing at that average.
    EXPECT_EQ(costing_->issue(product, 3, "sale", 2).total.minor(), 6000);
}

// The issue figures the average after it from the rows it read, not from a fresh query: what it
// stores must still be what the file's open batches give, with quantities that are not whole.
TEST_F(CostingServiceTest, TheAverageStoredAfterEachIssueIsTheOneTheOpenBatchesGive) {
    const std::int64_t product = addProduct(9000);
    receiveAll(product, {{2.5, 10033}, {1.7, 12999}, {0.3, 8700}, {4.25, 11111}});
    // Recomputes in SQL the quantity-weighted mean of the open batches, rounded to whole minor
    // units.
    const auto fromTheFile = [&] {
        return db()
            .scalar(
                "SELECT CAST(ROUND(SUM(qty_left * cost_minor) / SUM(qty_left)) AS INTEGER) "
                "FROM stock_batches WHERE product_id = ? AND qty_left > 0",
                {product})
            .integer();
    };
    std::int64_t ref = 0;
    // 5.5 of the 8.75 received is issued in steps, leaving fractional rests in several batches,
    // with one reference id per issue.
    for (const double issued : {0.1, 2.45, 1.9, 0.35, 0.7}) {
        costing_->issue(product, ++ref, "sale", issued, CostingMethod::fifo);
        EXPECT_EQ(storedAverage(product), fromTheFile()) << "after issuing " << issued;
        EXPECT_EQ(costing_->averageCost(product).minor(), fromTheFile());
    }
    // The method given by the caller is the one used, whatever the setting says.
    setMethod("average");
    const std::int64_t other = addProduct();
    receiveAll(other, {{1, 1000}, {1, 3000}});
    // FIFO takes the 10,00 batch where average would give 20,00. The second issue follows the
    // average setting, but only the 30,00 batch is left.
    EXPECT_EQ(costing_->issue(other, ++ref, "sale", 1, CostingMethod::fifo).total.minor(), 1000);
    EXPECT_EQ(costing_->issue(other, ++ref, "sale", 1).total.minor(), 3000);
}

TEST_F(CostingServiceTest, MethodIsFifoOnlyForTheExactCode) {
    // With no setting row at all, the method is average.
    db().execute("DELETE FROM settings WHERE key = 'costing_method'");
    EXPECT_EQ(costing_->method(), CostingMethod::average);
    for (const auto& [code, expected] :
         std::vector<std::pair<std::string, CostingMethod>>{{"fifo", CostingMethod::fifo},
                                                            {"average", CostingMethod::average},
                                                            {"FIFO", CostingMethod::average},
                                                            {"", CostingMethod::average},
                                                            {"lifo", CostingMethod::average}}) {
        setMethod(code);
        EXPECT_EQ(costing_->method(), expected) << code;
    }
    EXPECT_EQ(costingMethodCode(CostingMethod::fifo), "fifo");
    EXPECT_EQ(costingMethodCode(CostingMethod::average), "average");
}

TEST_F(CostingServiceTest, StockValueCountsOpenBatchesOfExistingProductsOnly) {
    const std::int64_t kept = addProduct();
    const std::int64_t gone = addProduct();
    receiveAll(kept, {{1.5, 3333}, {2, 1000}});
    receiveAll(gone, {{4, 5000}});
    // Deleting a product keeps its batches, detached, with their rest.
    db().execute("UPDATE stock_batches SET product_name = 'Чай' WHERE product_id = ?", {gone});
    db().execute("DELETE FROM products WHERE id = ?", {gone});
    // Shows the delete left the batch in place with a NULL product, so stockValue really meets a
    // detached batch.
    ASSERT_EQ(db().scalar("SELECT COUNT(*) FROM stock_batches WHERE product_id IS NULL AND qty_left = 4").integer(), 1);

    // The detached batch's 4 x 50,00 is not counted.
    EXPECT_EQ(costing_->stockValue().minor(), 7000);  // 1.5 x 33,33 = 49,995 and 20,00, rounded on the sum
    costing_->issue(kept, 1, "sale", 2);              // all of the first batch, half a unit of the second
    // What is left is 1.5 of the second batch at 10,00.
    EXPECT_EQ(costing_->stockValue().minor(), 1500);
}

TEST_F(CostingServiceTest, ExpiringListsOpenBatchesDueWithinThirtyDaysSoonestFirst) {
    const Instant now = 1'767'225'600;  // 2026-01-01 00:00:00 UTC
    AppClock::FixedNow clock(now);
    const std::int64_t product = addProduct();
    const std::vector<std::int64_t> ids =
        receiveAll(product, {{1, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}});
    // Writes the date through Period::formatForSql, or NULL for nullopt.
    const auto expire = [&](std::size_t i, std::optional<Instant> at) {
        db().execute("UPDATE stock_batches SET expires_at = ? WHERE id = ?",
                     {at ? SqlValue(Period::formatForSql(*at)) : SqlValue(), ids[i]});
    };
    const Instant day = 86400;
    expire(0, now + 30 * day);      // exactly on the horizon: listed
    expire(1, now + 30 * day + 1);  // a second beyond: not listed
    expire(2, now - 2 * day);       // already expired: listed
    expire(3, now + day);           // used up below: not listed
    expire(4, std::nullopt);        // no expiry date
    expire(5, now + 5 * day);
    db().execute("UPDATE stock_batches SET qty_left = 0 WHERE id = ?", {ids[3]});

    std::vector<std::int64_t> listed;
    for (const Batch& b : costing_->expiring()) listed.push_back(b.id());
    // Expected order: expired two days ago, then five days, then exactly thirty days. Batches with
    // no date, used up, or a second past the horizon are left out.
    EXPECT_EQ(listed, (std::vector<std::int64_t>{ids[2], ids[5], ids[0]}));
}

TEST_F(CostingServiceTest, ExpiringLeavesOutBatchesOfDeletedProducts) {
    const Instant now = 1'767'225'600;  // 2026-01-01 00:00:00 UTC
    AppClock::FixedNow clock(now);
    const std::int64_t kept = addProduct();
    const std::int64_t gone = addProduct();
    const std::int64_t keptBatch = receiveAll(kept, {{1, 100}}).front();
    receiveAll(gone, {{2, 100}});
    // Every batch expires one day later, so only the product link decides what is listed.
    db().execute("UPDATE stock_batches SET expires_at = ?", {Period::formatForSql(now + 86400)});
    // Deleting a product keeps its batches, detached, with their rest.
    db().execute("DELETE FROM products WHERE id = ?", {gone});
    ASSERT_EQ(db().scalar("SELECT COUNT(*) FROM stock_batches WHERE product_id IS NULL AND qty_left = 2").integer(), 1);

    std::vector<std::int64_t> listed;
    for (const Batch& b : costing_->expiring()) listed.push_back(b.id());
    EXPECT_EQ(listed, (std::vector<std::int64_t>{keptBatch}));
}

TEST_F(CostingServiceTest, BatchesOfListsEveryBatchByReceiptTimeThenId) {
    const std::int64_t product = addProduct();
    const std::int64_t other = addProduct();
    const std::vector<std::int64_t> ids = receiveAll(product, {{1, 100}, {2, 200}, {3, 300}});
    receiveAll(other, {{9, 900}});
    // Backdating batch 2 puts it first. Emptied batch 0 is still listed, ahead of batch 1 by id.
    db().execute("UPDATE stock_batches SET received_at = '2000-01-01 10:00:00' WHERE id = ?", {ids[2]});
    db().execute("UPDATE stock_batches SET qty_left = 0 WHERE id = ?", {ids[0]});

    std::vector<std::int64_t> listed;
    for (const Batch& b : costing_->batchesOf(product)) listed.push_back(b.id());
    EXPECT_EQ(listed, (std::vector<std::int64_t>{ids[2], ids[0], ids[1]}));
}

TEST_F(CostingServiceTest, FailedCallerTransactionUndoesTheIssue) {
    const std::int64_t product = addProduct();
    const std::int64_t batch = receiveAll(product, {{5, 1000}}).front();
    // EXPECT_THROW shows transaction rethrows, and the checks below show both the qty_left change
    // and the consumption row were rolled back.
    EXPECT_THROW(database_->transaction([&] {
        costing_->issue(product, 1, "sale", 3);
        throw FormatException("отказ");
    }),
                 FormatException);
    EXPECT_DOUBLE_EQ(qtyLeft(batch), 5);
    EXPECT_EQ(count("stock_batch_consumption"), 0);
}

TEST(BatchTest, ValueAndDaysToExpiry) {
    const Instant now = 1'767'225'600;
    AppClock::FixedNow clock(now);
    const auto batchExpiring = [&](std::optional<Instant> at) {
        return Batch(1, now, Money::fromMinor(3333), 2, 1.5, at, "", "");
    };
    // 50,00 is 1.5 x 33,33, so the value uses the 1.5 and not the 2.
    EXPECT_EQ(batchExpiring(std::nullopt).valueMoney().minor(), 5000);  // 49,995 half-up
    EXPECT_EQ(batchExpiring(std::nullopt).daysToExpiry(), std::nullopt);
    const Instant hour = 3600;
    // Results match whole days cut toward zero: 1.5 days gives 1, -0.5 gives 0, -1.5 gives -1.
    EXPECT_EQ(batchExpiring(now + 36 * hour).daysToExpiry(), 1);
    EXPECT_EQ(batchExpiring(now - 12 * hour).daysToExpiry(), 0);
    EXPECT_EQ(batchExpiring(now - 36 * hour).daysToExpiry(), -1);
}

TEST(BatchTest, FromMapReadsMissingValuesAsDefaults) {
    const Instant now = 1'767'225'600;
    AppClock::FixedNow clock(now);
    // A NULL received_at reads as the clock's now, the expires_at text parses to two days after
    // it, and a NULL or absent batch number or supplier reads as an empty string.
    const Batch b = Batch::fromMap(SqlRow{{"id", 4},
                                          {"cost_minor", 250},
                                          {"qty", 3.0},
                                          {"qty_left", 1.0},
                                          {"received_at", SqlValue()},
                                          {"expires_at", "2026-01-03 00:00:00"},
                                          {"batch_number", SqlValue()}});
    EXPECT_EQ(b.id(), 4);
    EXPECT_EQ(b.receivedAt(), now);
    EXPECT_EQ(b.cost().minor(), 250);
    EXPECT_EQ(b.expiresAt(), now + 2 * 86400);
    EXPECT_EQ(b.batchNumber(), "");
    EXPECT_EQ(b.supplierName(), "");
}

}  // namespace
}  // namespace kavro
