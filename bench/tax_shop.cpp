/*
 * Builds the tax benchmarks' shop once per machine: a process-wide instance opens a scratch
 * database in a temp folder and fills it with deterministic bulk SQL. A marker file records that a
 * fill finished, so later runs open the same file and skip seeding. The constructor fixes the
 * process time zone before anything reads local time, then opens the database, builds the
 * repository over it, and seeds only when the marker is absent. The seed's inserts run in one
 * transaction, and later ones join rows the earlier ones created.
 */
#include "tax_shop.h"

#include <fstream>
#include <string>

#include <stdlib.h>
#include <time.h>

#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "seeded_database.h"

namespace kavro::bench {

namespace {

// Bump when the content changes, so an older cached file is not taken for this one.
constexpr const char* kFolder = "kavro-tax-bench-v1";
// Its presence means a seed completed. It is written only after seed() returns, so an interrupted
// fill leaves no marker and the next run wipes and refills the folder.
constexpr const char* kMarker = "seeded";

// Numbers spread over a range without random(): a multiplicative hash of the row number, so every
// reference to a column gives the same value and runs seed the same file.
std::string spread(const std::string& i, std::int64_t modulo) {
    // Builds SQL text evaluated per row, e.g. i = 1, modulo 90 000 gives 65761. The largest row
    // number here is 1 000 000, so the product stays within SQLite's 64-bit integers.
    return "((" + i + " * 2654435761) % " + std::to_string(modulo) + ")";
}

}  // namespace

// A function-local static, built on first call and shared by every benchmark in the process.
TaxShop& TaxShop::shared() {
    static TaxShop shop;
    return shop;
}

TaxShop::TaxShop() : folder_(std::filesystem::temp_directory_path() / kFolder) {
    // Local-time conversions depend on this zone; tzset() makes the C library re-read TZ after
    // setenv.
    setenv("TZ", "Europe/Moscow", 1);
    tzset();
    const bool cached = std::filesystem::exists(folder_ / kMarker);
    if (!cached) {
        // Clears any partial folder left by a run that never wrote the marker.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    database_ = openScratchDatabase(folder_);
    repository_ = std::make_unique<KavroRepository>(*database_);
    if (!cached) {
        seed();
        std::ofstream(folder_ / kMarker) << "ok\n";
    }
}

// Defined here, where DatabaseService and KavroRepository are complete types, as std::unique_ptr
// requires.
TaxShop::~TaxShop() = default;

void TaxShop::seed() {
    SqliteConnection& db = database_->db();
    // A recursive CTE yielding i = 1..n; for n = 3 it yields the rows 1, 2 and 3.
    const auto numbers = [](std::int64_t n) {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) + ") ";
    };
    const std::int64_t sales = kSales2025 + kSales2026;
    // Later inserts join rows from earlier ones (batches, sales), so the order inside this
    // transaction matters.
    database_->transaction([&] {
        db.exec(numbers(2'000) +
                "INSERT INTO products (id, name, price_minor, cost_minor) "
                "SELECT i, 'Товар ' || i, 10000 + " +
                spread("i", 90'000) + ", 5000 FROM n");
        db.exec(numbers(50) + "INSERT INTO suppliers (id, name) SELECT i, 'Поставщик ' || i FROM n");
        // Receipts through 2025 and 2026, every twentieth cancelled.
        db.exec(numbers(5'000) +
                "INSERT INTO documents (id, type, total_minor, status, supplier_id, number, document_date, created_at) "
                "SELECT i, 'receipt', 100000 + " +
                spread("i", 1'900'000) +
                ", "
                "CASE WHEN i % 20 = 0 THEN 'cancelled' ELSE 'posted' END, 1 + i % 50, 'ПН-' || i, "
                "datetime(1735689600 + (i - 1) * 12614, 'unixepoch'), datetime(1735689600 + (i - 1) * 12614, "
                "'unixepoch') FROM n");
        // About four fifths of what was received is paid; a tenth of the rows are refunds and a
        // tenth adjustments.
        db.exec(numbers(10'000) +
                "INSERT INTO supplier_payments (supplier_id, kind, amount_minor, paid_at) "
                "SELECT 1 + i % 50, CASE i % 10 WHEN 0 THEN 'refund' WHEN 1 THEN 'adjustment' WHEN 2 THEN 'advance' "
                "ELSE 'payment' END, CASE i % 10 WHEN 0 THEN 20000 WHEN 1 THEN 50000 - " +
                spread("i", 100'000) + " ELSE 400000 + " + spread("i", 400'000) +
                " END, datetime(1735689600 + i * 6307, 'unixepoch') FROM n");
        // Every tenth batch has no document; the others point at receipts 1..5000.
        db.exec(numbers(20'000) +
                "INSERT INTO stock_batches (id, product_id, product_name, document_id, supplier_id, cost_minor, qty, "
                "qty_left) SELECT i, 1 + i % 2000, 'Товар ' || (1 + i % 2000), "
                "CASE WHEN i % 10 = 0 THEN NULL ELSE 1 + i % 5000 END, 1 + i % 50, 1000 + " +
                spread("i", 50'000) + ", 1000, 500 FROM n");
        // 2025 first, then 2026, evenly over each year (UTC).
        db.exec(numbers(sales) +
                "INSERT INTO sales (id, total_minor, payment_method, paid_minor, created_at) "
                "SELECT i, 5000 + " +
                spread("i", 495'000) +
                ", CASE i % 10 WHEN 0 THEN 'mixed' WHEN 1 THEN 'card' "
                "WHEN 2 THEN 'card' WHEN 3 THEN 'card' ELSE 'cash' END, 0, "
                "CASE WHEN i <= " +
                std::to_string(kSales2025) + " THEN datetime(1735689600 + (i - 1) * 31536000 / " +
                std::to_string(kSales2025) + ", 'unixepoch') ELSE datetime(1767225600 + (i - " +
                std::to_string(kSales2025 + 1) + ") * 31536000 / " + std::to_string(kSales2026) +
                ", 'unixepoch') END FROM n");
        // Every sale is fully paid, whatever its payment method.
        db.exec("UPDATE sales SET paid_minor = total_minor");
        // Each group of kLinesPerSale numbers maps to one sale: i = 1..4 gives sale 1, and i = 5
        // gives sale 2. The batch ids span 1..20 000, so every join finds its batch, yielding
        // sales × 4 rows, with qty from 0.25 to 2.0.
        db.exec(numbers(sales * kLinesPerSale) + ", r AS (SELECT (i - 1) / " + std::to_string(kLinesPerSale) +
                " + 1 AS sale, 1 + " + spread("i", 20'000) +
                " AS batch, 0.25 * (1 + i % 8) AS qty FROM n) "
                "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor, "
                "created_at) SELECT r.batch, b.product_id, 'sale', r.sale, r.qty, b.cost_minor, s.created_at "
                "FROM r JOIN stock_batches b ON b.id = r.batch JOIN sales s ON s.id = r.sale");
        // Document consumption all on product 1, at unit quantity and cost.
        db.exec(numbers(50'000) +
                "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor, "
                "created_at) SELECT 1 + " +
                spread("i", 20'000) +
                ", 1, 'document', 1 + i % 5000, 1, 1000, "
                "datetime(1735689600 + i * 1261, 'unixepoch') FROM n");
        // The sale ids fall in 50 001..249 999, so returns land only on 2026 sales and may repeat
        // a sale. Even i gets a number, odd i an empty one, dated a day after the sale.
        db.exec(numbers(2'000) + ", r AS (SELECT " + std::to_string(kSales2025) + " + 1 + " +
                spread("i", kSales2026 - 1) +
                " AS sale, i FROM n) "
                "INSERT INTO sale_returns (sale_id, number, total_minor, created_at) "
                "SELECT r.sale, CASE WHEN r.i % 2 = 0 THEN 'ВЗ-2026-' || printf('%06d', r.i) ELSE '' END, "
                "s.total_minor, datetime(s.created_at, '+1 day') FROM r JOIN sales s ON s.id = r.sale");
        // Spread over twelve categories; every fourth expense has an empty document number.
        db.exec(numbers(3'000) +
                "INSERT INTO expenses (category_id, amount_minor, spent_at, document_number) "
                "SELECT 1 + i % 12, 10000 + " +
                spread("i", 990'000) +
                ", datetime(1767225600 + i * 10512, "
                "'unixepoch'), CASE WHEN i % 4 = 0 THEN '' ELSE 'Счёт ' || i END FROM n");
    });
}

}  // namespace kavro::bench
