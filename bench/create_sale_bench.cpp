// A cash receipt of 10 lines rung up by KavroRepository::createSale in a shop of 100 000 products
// with about 200 000 earlier sales. The products of each receipt are drawn at random from the
// whole active catalogue, 1 to 3 units each, and consume the seeded batches they find.
//
// The bound does the same work by the cheapest means: the same reads and writes of the same kind
// of receipt (another draw from the same catalogue), through statements prepared once and kept,
// in one BEGIN IMMEDIATE ... COMMIT on the same connection, with the costing figured in memory
// from the batch rows it reads. Sale and bound run alternately, so both see the same machine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "core/money/money.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/cart_item.h"
#include "till_shop.h"

namespace kavro::bench {
namespace {

// Lines per receipt, each a different product.
constexpr int kLines = 10;
// The target for createSale's time over the bound's time.
constexpr double kTargetRatio = 1.3;

// A column as a double, or 0 when it holds no number.
double number(const SqlValue& value) { return value.toDouble().value_or(0.0); }

// A statement prepared once, reset after every run so it holds no lock between runs.
class Kept {
public:
    Kept(SqliteConnection& db, const char* sql) : statement_(db.prepare(sql)) {}
    // Steps through every row and discards them, so writes and statements such as BEGIN run to
    // completion.
    void run(const std::vector<SqlValue>& params) {
        statement_.bindAll(params);
        while (statement_.step()) {
        }
        statement_.reset();
    }
    // The first column of the first row, or a default SqlValue when there is no row.
    SqlValue value(const std::vector<SqlValue>& params) {
        statement_.bindAll(params);
        SqlValue first = statement_.step() ? statement_.column(0) : SqlValue();
        statement_.reset();
        return first;
    }
    // The first row, or an empty row when there is none.
    SqlRow row(const std::vector<SqlValue>& params) {
        statement_.bindAll(params);
        SqlRow first = statement_.step() ? statement_.row() : SqlRow();
        statement_.reset();
        return first;
    }
    std::vector<SqlRow> rows(const std::vector<SqlValue>& params) {
        statement_.bindAll(params);
        std::vector<SqlRow> all;
        while (statement_.step()) all.push_back(statement_.row());
        statement_.reset();
        return all;
    }

private:
    SqliteStatement statement_;
};

// What createSale reads and writes for a cash receipt without a discount.
class RawSale {
public:
    // Holds the connection by reference; the kept statements below prepare on it as the object is
    // built.
    explicit RawSale(SqliteConnection& db) : db_(db) {}

    void operator()(const std::vector<CartItem>& cart, std::int64_t employee) {
        begin_.run({});
        // The cashier's newest open shift; the value is bound as is even when none is found.
        const SqlValue shift = shift_.value({employee});
        // Read only to match the operation's reads; their results are discarded.
        benchmark::DoNotOptimize(storeSetting_.value({}));
        benchmark::DoNotOptimize(store_.row({1}));
        benchmark::DoNotOptimize(employeeStores_.rows({employee}));
        // Any costing setting other than "fifo" means average cost.
        const bool average = method_.value({}).text() != "fifo";

        std::vector<SqlRow> products;
        std::int64_t total = 0;
        for (const CartItem& item : cart) {
            products.push_back(product_.row({item.product().id()}));
            // The receipt total is shelf price times quantity, summed over the cart; with no
            // discount it is also the amount paid in cash.
            total += Money::fromSql(products.back()["price_minor"]).multiply(item.quantity()).minor();
        }
        // The sale row is written with a cost of 0 first, since costs are known only after the
        // batches are consumed; the cost update after the loop sets it.
        insertSale_.run({total, total, employee, shift, total, 1});
        const std::int64_t saleId = db_.lastInsertRowid();
        const SqlValue warehouse = warehouse_.value({1});

        std::int64_t costTotal = 0;
        for (std::size_t i = 0; i < cart.size(); ++i) {
            const SqlRow& product = products[i];
            const SqlValue& id = product["id"];
            const double quantity = cart[i].quantity();
            // Batch costing happens in memory: 2 units at 100 and 5 at 130 hold 850 over 7, an
            // average of 121. Selling 3 takes 2 at 100 and 1 at 130, a FIFO cost of 330.
            const std::vector<SqlRow> open = batches_.rows({id});
            double held = 0;
            double value = 0;
            for (const SqlRow& batch : open) {
                held += number(batch["qty_left"]);
                value += number(batch["qty_left"]) * number(batch["cost_minor"]);
            }
            // With no batch stock, the product's stored average is used.
            const std::int64_t avg = held > 1e-9 ? std::llround(value / held) : product["avg_cost_minor"].integer();
            double remaining = quantity;
            std::int64_t fifo = 0;
            for (const SqlRow& batch : open) {
                // Any quantity no batch covers adds nothing to the FIFO cost.
                if (remaining <= 1e-9) break;
                const double take = std::min(number(batch["qty_left"]), remaining);
                updateBatch_.run({take, batch["id"]});
                insertConsumption_.run({batch["id"], id, saleId, take, batch["cost_minor"]});
                fifo += std::llround(number(batch["cost_minor"]) * take);
                value -= take * number(batch["cost_minor"]);
                held -= take;
                remaining -= take;
            }
            // In the example, average cost gives 121 × 3 = 363 and a unit cost of 121 on the item;
            // FIFO gives 330 and 110.
            const std::int64_t cost = average ? std::llround(static_cast<double>(avg) * quantity) : fifo;
            costTotal += cost;
            insertItem_.run({saleId, id, product["name"], product["price_minor"],
                             std::llround(static_cast<double>(cost) / quantity), quantity});
            // The new average is what is left in the batches, 520 over 4 = 130 in the example;
            // when they are used up, the pre-sale average stays.
            updateProduct_.run({quantity, held > 1e-9 ? std::llround(value / held) : avg, id});
            insertMovement_.run({id, product["name"], -quantity, saleId, warehouse});
        }
        updateSaleCost_.run({costTotal, saleId});
        // A cash journal row for the full total, tied to the shift and the sale.
        insertCash_.run({total, employee, shift, saleId});
        // The sale row is read back inside the transaction.
        benchmark::DoNotOptimize(readSale_.row({saleId}));
        commit_.run({});
    }

private:
    SqliteConnection& db_;
    // Members initialise in declaration order, so db_ must stay declared above these statements
    // that prepare against it.
    Kept begin_{db_, "BEGIN IMMEDIATE"};
    Kept commit_{db_, "COMMIT"};
    Kept shift_{db_, "SELECT id FROM shifts WHERE employee_id = ? AND closed_at IS NULL ORDER BY id DESC LIMIT 1"};
    Kept storeSetting_{db_, "SELECT value FROM settings WHERE key = 'current_store_id'"};
    Kept store_{db_, "SELECT * FROM stores WHERE id = ? AND archived = 0"};
    Kept employeeStores_{db_, "SELECT store_id FROM employee_stores WHERE employee_id = ?"};
    Kept method_{db_, "SELECT value FROM settings WHERE key = 'costing_method'"};
    Kept product_{db_, "SELECT * FROM products WHERE id = ? AND archived = 0"};
    Kept insertSale_{db_,
                     "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, change_due_minor, "
                     "employee_id, shift_id, discount_minor, cash_minor, cashless_minor, customer_id, credit_minor, "
                     "store_id) VALUES (?, 0, 'cash', ?, 0, ?, ?, 0, ?, 0, NULL, 0, ?)"};
    Kept warehouse_{db_,
                    "SELECT id FROM warehouses WHERE store_id = ? AND archived = 0 ORDER BY is_default DESC, name, id "
                    "LIMIT 1"};
    // Oldest first, so the FIFO loop consumes in receipt order.
    Kept batches_{db_,
                  "SELECT id, cost_minor, qty_left FROM stock_batches WHERE product_id = ? AND qty_left > 0 "
                  "ORDER BY received_at, id"};
    Kept updateBatch_{db_, "UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?"};
    Kept insertConsumption_{db_,
                            "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                            "cost_minor) VALUES (?, ?, 'sale', ?, ?, ?)"};
    Kept insertItem_{db_,
                     "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty, discount_minor, "
                     "discount_reason) VALUES (?, ?, ?, ?, ?, ?, 0, '')"};
    Kept updateProduct_{db_, "UPDATE products SET stock = stock - ?, avg_cost_minor = ? WHERE id = ?"};
    Kept insertMovement_{db_,
                         "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, ref_id, "
                         "warehouse_id) VALUES (?, ?, 'out', ?, 'Продажа', 'sale', ?, ?)"};
    Kept updateSaleCost_{db_, "UPDATE sales SET cost_total_minor = ? WHERE id = ?"};
    Kept insertCash_{db_,
                     "INSERT INTO cash_movements (type, amount_minor, note, employee_id, shift_id, ref_type, ref_id) "
                     "VALUES ('sale', ?, 'Продажа наличными', ?, ?, 'sale', ?)"};
    Kept readSale_{db_, "SELECT * FROM sales WHERE id = ?"};
};

// The seeded till shop, its active products, a cashier with an open shift and the random draw.
class TillBench {
public:
    // One per process, built on first use, so the shift is opened once and the random draw carries
    // on across runs of the benchmark.
    static TillBench& instance() {
        static TillBench bench;
        return bench;
    }

    KavroRepository& repo() { return shop_.repository(); }
    SqliteConnection& db() { return shop_.database().db(); }
    std::int64_t cashier() const { return cashier_; }

    // Ten different active products with enough stock, as the till holds them in its cart.
    std::vector<CartItem> drawCart() {
        std::vector<CartItem> cart;
        std::vector<std::int64_t> taken;
        std::uniform_int_distribution<std::size_t> which(0, products_.size() - 1);
        std::uniform_int_distribution<int> units(1, 3);
        while (cart.size() < kLines) {
            const std::int64_t id = products_[which(rng_)];
            if (std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
            const Product product = Product::fromMap(*db().queryOne("SELECT * FROM products WHERE id = ?", {id}));
            const double quantity = units(rng_);
            if (product.stock() < quantity) continue;
            taken.push_back(id);
            cart.emplace_back(product, quantity);
        }
        return cart;
    }

private:
    // Candidates are the active products with at least 3 in stock at start, the most one line can
    // ask for.
    TillBench() : shop_(tillShop()) {
        for (const SqlRow& row : db().query("SELECT id FROM products WHERE archived = 0 AND stock >= 3")) {
            products_.push_back(row["id"].integer());
        }
        // The cashier is the active employee with the lowest id; a shift is opened for them so
        // both the sale and the bound find one.
        cashier_ = db().scalar("SELECT MIN(id) FROM employees WHERE archived = 0").integer();
        repo().shifts().openShift(cashier_);
    }

    SeededDatabase& shop_;
    std::vector<std::int64_t> products_;
    std::int64_t cashier_ = 0;
    // A fixed seed makes the sequence of carts repeat from run to run.
    std::mt19937_64 rng_{42};
};

void BM_CreateSaleOfTenRandomLines(benchmark::State& state) {
    TillBench& bench = TillBench::instance();
    RawSale raw(bench.db());
    double saleMs = 0;
    double rawMs = 0;
    double saleCpuMs = 0;
    double rawCpuMs = 0;
    for (auto _ : state) {
        // The bound gets its own cart, drawn before its clock starts, and always runs first within
        // an iteration.
        const std::vector<CartItem> boundCart = bench.drawCart();
        // Both wall time and this thread's processor time are taken around each contender.
        const double rawCpuStart = threadCpuMs();
        const auto rawStart = Clock::now();
        raw(boundCart, bench.cashier());
        rawMs += millisecondsSince(rawStart);
        rawCpuMs += threadCpuMs() - rawCpuStart;

        const std::vector<CartItem> cart = bench.drawCart();
        Money total;
        // The total passed to createSale is the sum of the line totals.
        for (const CartItem& item : cart) total += item.totalMoney();
        const double saleCpuStart = threadCpuMs();
        const auto saleStart = Clock::now();
        benchmark::DoNotOptimize(
            bench.repo().sales().createSale(total, Money::zero, Money::zero, "", bench.cashier(), cart));
        const double ms = millisecondsSince(saleStart);
        saleCpuMs += threadCpuMs() - saleCpuStart;
        saleMs += ms;
        // With manual time, the benchmark's reported time is the sale's alone, in seconds.
        state.SetIterationTime(ms / 1e3);
    }
    // Totals are averaged per iteration before the ratio: 13 ms against 10 ms reports 1.3 against
    // the 1.3 target.
    const auto runs = static_cast<double>(state.iterations());
    reportAgainstBound(state, "createSale", saleMs / runs, "prepared_sql", rawMs / runs, kTargetRatio);
    // Without the wait for the disk, which both share, the processor's work alone.
    state.counters["cpu_ratio"] = saleCpuMs / rawCpuMs;
}
// MinTime asks for at least 3 seconds of measurement before the figures are reported.
BENCHMARK(BM_CreateSaleOfTenRandomLines)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kavro::bench
