/*
 * Builds the seeded shop database used by the report benchmarks and keeps it between runs. The
 * constructor takes the product count from the environment, picks a folder for that count, and
 * opens the database there. If the stored seed tag differs from seedVersion(), it wipes the
 * folder, reopens it and seeds again. seed() runs every bulk insert in one transaction: first the
 * fixed statements with :products filled in, then the sale lines and stock movements, which share
 * one product draw, then the rows derived from them. shared() hands out one lazily built instance,
 * and release() drops the repository before the database.
 */
#include "reports_shop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"

namespace kavro::bench {

namespace {

// Bumped whenever the seed below changes, so an older cached file is built again.
constexpr const char* kSeedVersion = "reports-seed-2";

// The largest prime below n.
int primeBelow(int n) {
    // Counts down from n - 1 and tests each candidate by trial division up to its square root;
    // e.g. for n = 10, 9 fails on 3, 8 fails on 2, and 7 is returned. Callers pass at least 100.
    for (int candidate = n - 1;; --candidate) {
        bool prime = candidate > 1;
        for (int d = 2; prime && d * d <= candidate; ++d) prime = candidate % d != 0;
        if (prime) return candidate;
    }
}

// A product for the n-th draw, spread over the ones that sell (the first 95 %) without a pattern
// a query could exploit.
std::string drawnProduct(int products) {
    // Builds an SQL expression over a column n, so it only works inside a query that defines n.
    // The upper bound uses integer division, so 10 000 products give ids 1..9500 and 150 products
    // give 1..95.
    return "((n * 2654435761) % " + std::to_string(primeBelow(products)) + " + n / 7) % " +
           std::to_string(products / 100 * 95) + " + 1";
}

// The catalogue's size: KAVRO_BENCH_REPORT_PRODUCTS, 10 000 by default.
int productCount() {
    const char* text = std::getenv("KAVRO_BENCH_REPORT_PRODUCTS");
    // atoi gives 0 for a missing or non-numeric value, so any count below 100 falls back to the
    // default.
    const int count = text ? std::atoi(text) : 0;
    return count >= 100 ? count : ReportsShop::kDefaultProducts;
}

// Each catalogue size is a shop of its own, kept in a folder of its own.
std::filesystem::path folderFor(int products) {
    // The default size keeps the unsuffixed folder name; any other size gets its count appended.
    const std::string name = products == ReportsShop::kDefaultProducts
                                 ? std::string("kavro-reports-bench")
                                 : "kavro-reports-bench-" + std::to_string(products);
    return std::filesystem::temp_directory_path() / name;
}

// Order matters: stock_batches reads the products just inserted. Products get every 7th a minimum
// stock of 10 and every 33rd archived. Sales are placed 94 s apart from the seeded year's start,
// so 333 334 of them end before the year does. Payment is n % 10 < 6 cash, < 9 card, else mixed,
// and mixed puts the whole total on cashless.
const char* const kSeed[] = {
    "INSERT INTO employees (name, pin, role) VALUES "
    "('Кассир 1', 'bench-1', 'cashier'), ('Кассир 2', 'bench-2', 'cashier'), ('Кассир 3', 'bench-3', 'cashier'), "
    "('Кассир 4', 'bench-4', 'cashier'), ('Кассир 5', 'bench-5', 'cashier')",
    "INSERT INTO suppliers (name) VALUES ('Поставщик 1'), ('Поставщик 2'), ('Поставщик 3')",

    "WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < :products) "
    "INSERT INTO products (id, name, unit, price_minor, cost_minor, avg_cost_minor, stock, min_stock, archived, "
    "created_at) "
    "SELECT n, 'Товар ' || n, 'шт', (n % 900 + 100) * 100, (n % 900 + 100) * 60, (n % 900 + 100) * 60, n % 50, "
    "CASE WHEN n % 7 = 0 THEN 10 ELSE 0 END, CASE WHEN n % 33 = 0 THEN 1 ELSE 0 END, '2024-12-01 00:00:00' FROM p",
    "INSERT INTO stock_batches (product_id, received_at, cost_minor, qty, qty_left) "
    "SELECT id, '2024-12-01 00:00:00', cost_minor, stock, stock FROM products WHERE stock > 0",

    // Receipts in time order over 2025; every 50th returned whole the next day.
    "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 333334) "
    "INSERT INTO sales (id, total_minor, cost_total_minor, payment_method, paid_minor, cash_minor, cashless_minor, "
    "employee_id, returned_at, created_at) "
    "SELECT n, (n % 5000 + 100) * 100, (n % 5000 + 100) * 60, "
    "CASE WHEN n % 10 < 6 THEN 'cash' WHEN n % 10 < 9 THEN 'card' ELSE 'mixed' END, (n % 5000 + 100) * 100, "
    "CASE WHEN n % 10 < 6 THEN (n % 5000 + 100) * 100 ELSE 0 END, "
    "CASE WHEN n % 10 < 6 THEN 0 ELSE (n % 5000 + 100) * 100 END, n % 5 + 1, "
    "CASE WHEN n % 50 = 0 THEN datetime(1735689600 + n * 94 + 86400, 'unixepoch') END, "
    "datetime(1735689600 + n * 94, 'unixepoch') FROM s",
};

std::string saleLinesSql(int products) {
    return std::string(
               "WITH RECURSIVE l(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM l WHERE n < 999999), "
               "d AS (SELECT n, ") +
           drawnProduct(products) +
           " AS pid FROM l) "
           "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty) "
           "SELECT n / 3 + 1, pid, 'Товар ' || pid, (pid % 900 + 100) * 100, (pid % 900 + 100) * 60, n % 3 + 1 "
           "FROM d";
}

// Even rows are the sale lines (line n = k / 2, drawn as above) going out, odd rows receipts, write-offs and counts
// coming in or out between them, all in time order.
std::string movementsSql(int products) {
    // An even k reuses line n = k / 2 with the same draw, quantity (negated) and sale id, so each
    // sale line has its out movement. An odd k touches any product, including the unsold ones: k %
    // 20 = 1 takes one off as an adjustment, and the rest bring in 5. Rows are 15 s apart.
    return std::string(
               "WITH RECURSIVE m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < 1999999), "
               "h AS (SELECT k, k / 2 AS n FROM m), d AS (SELECT k, n, ") +
           drawnProduct(products) +
           " AS pid FROM h) "
           "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, ref_id, created_at) "
           "SELECT CASE WHEN k % 2 = 0 THEN pid ELSE (k * 7919) % " +
           std::to_string(products) +
           " + 1 END, 'Товар', "
           "CASE WHEN k % 2 = 0 THEN 'out' WHEN k % 20 = 1 THEN 'adjust' ELSE 'in' END, "
           "CASE WHEN k % 2 = 0 THEN -(n % 3 + 1) WHEN k % 20 = 1 THEN -1 ELSE 5 END, "
           "CASE WHEN k % 2 = 0 THEN 'Продажа' ELSE 'Поступление' END, "
           "CASE WHEN k % 2 = 0 THEN 'sale' ELSE 'document' END, "
           "CASE WHEN k % 2 = 0 THEN n / 3 + 1 END, "
           "datetime(1735689600 + k * 15, 'unixepoch') FROM d";
}

// Each statement reads rows inserted before it: returns copy the returned sales, dated at
// returned_at. Cash movements follow sales with cash_minor > 0, which leaves out mixed payments
// since they put 0 in cash. Returns paid in cash become negative cash movements. Documents come
// every 14 400 s, 2190 of them, each with five items (n / 5 + 1). Expenses come 31 536 s apart
// over 12 categories, and the cash ones are mirrored as negative collections.
const char* const kSeedRest[] = {
    "INSERT INTO sale_returns (sale_id, number, total_minor, cost_total_minor, payment_method, employee_id, "
    "created_at) SELECT id, 'ВЗ-2025-' || id, total_minor, cost_total_minor, payment_method, employee_id, "
    "returned_at FROM sales WHERE returned_at IS NOT NULL",
    "INSERT INTO cash_movements (type, amount_minor, note, employee_id, ref_type, ref_id, created_at) "
    "SELECT 'sale', cash_minor, 'Продажа наличными', employee_id, 'sale', id, created_at FROM sales "
    "WHERE cash_minor > 0",
    "INSERT INTO cash_movements (type, amount_minor, note, employee_id, ref_type, ref_id, created_at) "
    "SELECT 'return', -total_minor, 'Возврат по чеку №' || sale_id, employee_id, 'return', id, created_at "
    "FROM sale_returns WHERE payment_method = 'cash'",
    // A document every four hours: receipts, a write-off in ten, a cancelled one in fifty.
    "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 2190) "
    "INSERT INTO documents (id, type, status, total_minor, supplier_id, note, created_at) "
    "SELECT n, CASE WHEN n % 10 = 0 THEN 'writeoff' ELSE 'receipt' END, "
    "CASE WHEN n % 50 = 0 THEN 'cancelled' ELSE 'posted' END, n * 1000, "
    "CASE WHEN n % 10 = 0 THEN NULL ELSE n % 3 + 1 END, '', datetime(1735689600 + n * 14400, 'unixepoch') FROM d",
    "WITH RECURSIVE i(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM i WHERE n < 10949) "
    "INSERT INTO document_items (document_id, product_id, name, qty, cost_minor) "
    "SELECT n / 5 + 1, (n * 7919) % :products + 1, 'Товар', 5, 1000 FROM i",
    "WITH RECURSIVE e(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM e WHERE n < 1000) "
    "INSERT INTO expenses (category_id, amount_minor, spent_at, payment_method, employee_id) "
    "SELECT n % 12 + 1, n * 500, datetime(1735689600 + n * 31536, 'unixepoch'), "
    "CASE WHEN n % 2 = 0 THEN 'cash' ELSE 'card' END, 1 FROM e",
    "INSERT INTO cash_movements (type, amount_minor, note, employee_id, ref_type, ref_id, created_at) "
    "SELECT 'collection', -amount_minor, 'Расход', 1, 'expense', id, spent_at FROM expenses "
    "WHERE payment_method = 'cash'",
};

std::unique_ptr<DatabaseService> openWithHomeInside(const std::filesystem::path& folder) {
    const char* home = std::getenv("HOME");
    const std::optional<std::string> previous = home ? std::optional<std::string>(home) : std::nullopt;
    // HOME is pointed at the folder only for the open call. It is then restored, or unset if it
    // was unset before.
    setenv("HOME", folder.c_str(), 1);  // no older installation to take over
    auto database = DatabaseService::open(folder.string());
    if (previous)
        setenv("HOME", previous->c_str(), 1);
    else
        unsetenv("HOME");
    return database;
}

}  // namespace

// folder_ is initialised from products_, which works because products_ is declared first in the
// class.
ReportsShop::ReportsShop() : products_(productCount()), folder_(folderFor(products_)) {
    std::filesystem::create_directories(folder_);
    database_ = openWithHomeInside(folder_);
    // Any stored tag other than the current seedVersion(), from an older seed or another size,
    // leads to a full rebuild.
    if (database_->db().scalar("SELECT value FROM settings WHERE key = 'bench_seed'").text() != seedVersion()) {
        // The connection is closed before the folder's files are removed and the folder is
        // recreated empty.
        database_.reset();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        database_ = openWithHomeInside(folder_);
        seed();
    }
    // The repository is built only after the final database is open, since it is given that
    // database.
    repository_ = std::make_unique<KavroRepository>(*database_);
}

ReportsShop::~ReportsShop() = default;

ReportsShop& ReportsShop::shared() {
    // A function-local static, built on the first call and shared by every benchmark in the
    // process.
    static ReportsShop shop;
    return shop;
}

void ReportsShop::release() {
    // The repository goes first, as it is built over the database.
    repository_.reset();
    database_.reset();
}

// Combines the seed version and the catalogue size, e.g. "reports-seed-2-10000", so a change in
// either triggers a reseed.
std::string ReportsShop::seedVersion() const { return std::string(kSeedVersion) + "-" + std::to_string(products_); }

void ReportsShop::seed() {
    const auto start = std::chrono::steady_clock::now();
    SqliteConnection& db = database_->db();
    database_->transaction([&] {
        const std::string products = std::to_string(products_);
        const auto sized = [&](std::string sql) {
            // Replaces every ":products" (9 characters) with the count, searching from the start
            // each time; the inserted digits can never match again.
            for (std::size_t at = sql.find(":products"); at != std::string::npos; at = sql.find(":products"))
                sql.replace(at, 9, products);
            return sql;
        };
        for (const char* sql : kSeed) db.exec(sized(sql));
        db.exec(saleLinesSql(products_));
        db.exec(movementsSql(products_));
        for (const char* sql : kSeedRest) db.exec(sized(sql));
        // The tag is written last, after all data, inside the same transaction.
        db.execute("INSERT INTO settings (key, value) VALUES ('bench_seed', ?)", {seedVersion()});
    });
    // Reported on stderr.
    std::fprintf(stderr, "seeded the reports shop in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace kavro::bench
