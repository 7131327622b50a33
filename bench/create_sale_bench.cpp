// A receipt of 10 lines, each line taking from 3 open batches, rung up by KavroRepository::createSale
// in a shop with about 200 000 earlier sales. Its bound is the same row reads and writes issued as
// bare SQL through the same connection in one BEGIN IMMEDIATE ... COMMIT, run in the same process
// on the same database, alternately with the sale.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database_service.h"
#include "domain/models/cart_item.h"
#include "till_shop.h"

namespace kavro::bench {
namespace {

constexpr int kLines = 10;
constexpr int kBatchesPerLine = 3;
constexpr double kTargetRatio = 1.5;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ten products of their own in the seeded shop, and a cashier's open shift.
class TillBench {
public:
    static TillBench& instance() {
        static TillBench bench;
        return bench;
    }

    KavroRepository& repo() { return shop_.repository(); }
    SqliteConnection& db() { return shop_.database().db(); }
    const std::vector<std::int64_t>& products() const { return products_; }
    std::int64_t cashier() const { return cashier_; }

    // Every product gets three open batches of one unit, with its stock and journal rows, so the
    // next receipt's lines of three units each use up exactly three batches.
    void restock() {
        shop_.database().transaction([&] {
            for (const std::int64_t id : products_) {
                for (int b = 0; b < kBatchesPerLine; ++b) {
                    db().execute("INSERT INTO stock_batches (product_id, cost_minor, qty, qty_left) VALUES (?, ?, 1, 1)",
                                 {id, 5'000 + 100 * b});
                }
                db().execute("UPDATE products SET stock = stock + ? WHERE id = ?", {kBatchesPerLine, id});
                db().execute(
                    "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type) "
                    "VALUES (?, '', 'in', ?, 'Поступление', 'document')",
                    {id, kBatchesPerLine});
            }
        });
    }

    std::vector<CartItem> cart() {
        std::vector<CartItem> items;
        for (const std::int64_t id : products_) {
            items.emplace_back(Product::fromMap(*db().queryOne("SELECT * FROM products WHERE id = ?", {id})),
                               kBatchesPerLine);
        }
        return items;
    }

private:
    TillBench() : shop_(tillShop()) {
        for (int i = 0; i < kLines; ++i) {
            db().execute(
                "INSERT INTO products (name, price_minor, cost_minor, avg_cost_minor, stock) VALUES (?, ?, 5000, 5000, 0)",
                {"Товар для замера " + std::to_string(i + 1), 9'900 + 100 * i});
            products_.push_back(db().lastInsertRowid());
        }
        cashier_ = db().scalar("SELECT MIN(id) FROM employees WHERE archived = 0").integer();
        repo().shifts().openShift(cashier_);
    }

    SeededDatabase& shop_;
    std::vector<std::int64_t> products_;
    std::int64_t cashier_ = 0;
};

// What createSale reads and writes for a cash receipt without a discount, as plain statements.
void rawSale(SqliteConnection& db, const std::vector<std::int64_t>& productIds, std::int64_t employee) {
    db.exec("BEGIN IMMEDIATE");
    const SqlValue shift = db.scalar(
        "SELECT id FROM shifts WHERE employee_id = ? AND closed_at IS NULL ORDER BY id DESC LIMIT 1", {employee});
    benchmark::DoNotOptimize(db.scalar("SELECT value FROM settings WHERE key = 'current_store_id'"));
    benchmark::DoNotOptimize(db.query("SELECT store_id FROM employee_stores WHERE employee_id = ?", {employee}));

    std::vector<SqlRow> products;
    std::int64_t total = 0;
    for (const std::int64_t id : productIds) {
        products.push_back(*db.queryOne("SELECT * FROM products WHERE id = ? AND archived = 0", {id}));
        total += products.back()["price_minor"].integer() * kBatchesPerLine;
    }
    db.execute(
        "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, change_due_minor, employee_id, "
        "shift_id, discount_minor, cash_minor, cashless_minor, customer_id, credit_minor, store_id) "
        "VALUES (?, 0, 'cash', ?, 0, ?, ?, 0, ?, 0, NULL, 0, 1)",
        {total, total, employee, shift, total});
    const std::int64_t saleId = db.lastInsertRowid();
    const SqlValue warehouse = db.scalar(
        "SELECT id FROM warehouses WHERE store_id = 1 AND archived = 0 ORDER BY is_default DESC, name, id LIMIT 1");

    std::int64_t costTotal = 0;
    for (const SqlRow& product : products) {
        const SqlValue& id = product["id"];
        std::int64_t cost = 0;
        for (const SqlRow& batch : db.query(
                 "SELECT id, cost_minor, qty_left FROM stock_batches WHERE product_id = ? AND qty_left > 0 "
                 "ORDER BY received_at, id",
                 {id})) {
            db.execute("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?", {batch["qty_left"], batch["id"]});
            db.execute(
                "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor) "
                "VALUES (?, ?, 'sale', ?, ?, ?)",
                {batch["id"], id, saleId, batch["qty_left"], batch["cost_minor"]});
            cost += batch["cost_minor"].integer();
        }
        costTotal += cost;
        db.execute(
            "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty, discount_minor, "
            "discount_reason) VALUES (?, ?, ?, ?, ?, ?, 0, '')",
            {saleId, id, product["name"], product["price_minor"], cost / kBatchesPerLine, kBatchesPerLine});
        db.execute("UPDATE products SET stock = stock - ?, avg_cost_minor = ? WHERE id = ?",
                   {kBatchesPerLine, cost / kBatchesPerLine, id});
        db.execute(
            "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, ref_id, warehouse_id) "
            "VALUES (?, ?, 'out', ?, 'Продажа', 'sale', ?, ?)",
            {id, product["name"], -kBatchesPerLine, saleId, warehouse});
    }
    db.execute("UPDATE sales SET cost_total_minor = ? WHERE id = ?", {costTotal, saleId});
    db.execute(
        "INSERT INTO cash_movements (type, amount_minor, note, employee_id, shift_id, ref_type, ref_id) "
        "VALUES ('sale', ?, 'Продажа наличными', ?, ?, 'sale', ?)",
        {total, employee, shift, saleId});
    benchmark::DoNotOptimize(db.queryOne("SELECT * FROM sales WHERE id = ?", {saleId}));
    db.exec("COMMIT");
}

void BM_CreateSaleTenLinesThreeBatchesEach(benchmark::State& state) {
    TillBench& bench = TillBench::instance();
    double saleSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        bench.restock();
        const auto rawStart = Clock::now();
        rawSale(bench.db(), bench.products(), bench.cashier());
        rawSeconds += secondsSince(rawStart);

        bench.restock();
        const std::vector<CartItem> items = bench.cart();
        Money total;
        for (const CartItem& item : items) total += item.totalMoney();
        const auto saleStart = Clock::now();
        benchmark::DoNotOptimize(bench.repo().sales().createSale(total, Money::zero, Money::zero, "", bench.cashier(), items));
        const double seconds = secondsSince(saleStart);
        saleSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const auto runs = static_cast<double>(state.iterations());
    const double ratio = saleSeconds / rawSeconds;
    state.counters["sale_ms"] = saleSeconds / runs * 1e3;
    state.counters["raw_sql_ms"] = rawSeconds / runs * 1e3;
    state.counters["ratio_to_raw_sql"] = ratio;
    state.counters["within_1_5x"] = ratio <= kTargetRatio ? 1 : 0;
    state.SetLabel("createSale / raw SQL = " + std::to_string(ratio));
}
BENCHMARK(BM_CreateSaleTenLinesThreeBatchesEach)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
