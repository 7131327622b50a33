/*
 * Builds one shop database shared by the benchmarks in its temporary folder and fills it with
 * generated data. The constructor opens the database while HOME points at that folder, wraps it in
 * a repository, and seeds it in one transaction. Seeding records the first product and supplier
 * ids, which randomProducts and randomSupplier then draw from. Every random value comes from the
 * shared random_ generator.
 */
#include "partners_shop.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"

namespace kavro::bench {

// Function-local static: it is built on the first call, reused by every later caller, and
// destroyed at exit.
PartnersShop& PartnersShop::shared() {
    static PartnersShop shop;
    return shop;
}

PartnersShop::PartnersShop() {
    // HOME inside the folder: no older installation is taken over.
    const char* home = std::getenv("HOME");
    // Copied into a string before setenv, since the pointer getenv returns may not stay valid once
    // HOME changes.
    const std::optional<std::string> previous = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("HOME", folder_.path().c_str(), 1);
    database_ = DatabaseService::open(folder_.path().string());
    if (previous) setenv("HOME", previous->c_str(), 1);
    // The repository keeps a reference to *database_, so it is made only after the open.
    repository_ = std::make_unique<KavroRepository>(*database_);
    seed();
}

PartnersShop::~PartnersShop() {
    // The repository goes first because it refers to the database reset after it.
    repository_.reset();
    database_.reset();
}

SqliteConnection& PartnersShop::db() { return database_->db(); }

// Each draw lies between firstProduct_ and kProducts - 1 above it; repeats are dropped, so count
// must not exceed kProducts or the loop never ends.
std::vector<std::int64_t> PartnersShop::randomProducts(int count) {
    std::uniform_int_distribution<std::int64_t> pick(firstProduct_, firstProduct_ + kProducts - 1);
    std::set<std::int64_t> seen;
    std::vector<std::int64_t> ids;
    while (static_cast<int>(ids.size()) < count) {
        const std::int64_t id = pick(random_);
        if (seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

std::int64_t PartnersShop::randomSupplier() {
    return std::uniform_int_distribution<std::int64_t>(firstSupplier_, firstSupplier_ + kSuppliers - 1)(random_);
}

void PartnersShop::seed() {
    // pastYear spans the 365 days up to now, in seconds.
    const Instant now = AppClock().now();
    constexpr Instant kDay = 24 * 3600;
    std::uniform_int_distribution<std::int64_t> price(5'000, 500'000);
    std::uniform_int_distribution<Instant> pastYear(now - 365 * kDay, now);
    database_->transaction([&] {
        SqliteConnection& c = db();
        SqliteStatement product = c.prepare(
            "INSERT INTO products (name, sku, price_minor, cost_minor, avg_cost_minor, stock) VALUES (?, ?, ?, ?, ?, 100)");
        SqliteStatement batch =
            c.prepare("INSERT INTO stock_batches (product_id, cost_minor, qty, qty_left) VALUES (?, ?, 100, 100)");
        SqliteStatement movement = c.prepare(
            "INSERT INTO stock_movements (product_id, product_name, type, qty, reason) VALUES (?, ?, 'in', 100, "
            "'Начальный остаток')");
        for (int i = 0; i < kProducts; ++i) {
            const std::int64_t retail = price(random_);
            // Integer arithmetic keeps 60 %, rounded down: a retail of 12345 gives 7407.
            const std::int64_t cost = retail * 6 / 10;
            const std::string name = "Товар " + std::to_string(i + 1);
            runPrepared(product, {name, "A-" + std::to_string(i + 1), retail, cost, cost});
            const std::int64_t id = c.lastInsertRowid();
            // Only the first id is kept; the pickers assume the rest follow it.
            if (i == 0) firstProduct_ = id;
            runPrepared(batch, {id, cost});
            runPrepared(movement, {id, name});
        }

        SqliteStatement supplier =
            c.prepare("INSERT INTO suppliers (name, payment_days, credit_limit_minor) VALUES (?, ?, ?)");
        for (int i = 0; i < kSuppliers; ++i) {
            runPrepared(supplier,
                        {"Поставщик " + std::to_string(i + 1), static_cast<int>(i % 31), (i % 5) * 10'000'000});
            if (i == 0) firstSupplier_ = c.lastInsertRowid();
        }

        SqliteStatement document = c.prepare(
            "INSERT INTO documents (type, total_minor, status, supplier_id, created_at, number, due_date) "
            "VALUES (?, ?, 'posted', ?, ?, ?, ?)");
        for (int i = 0; i < kDocuments; ++i) {
            // Documents 9, 19, 29 and so on are supplier returns with no due date; the others are
            // receipts due 14 days after they are created.
            const bool giveBack = i % 10 == 9;
            const Instant created = pastYear(random_);
            const std::int64_t supplierId = randomSupplier();
            runPrepared(document, {giveBack ? "supplier_return" : "receipt", price(random_) * 20, supplierId,
                                   Period::formatForSql(created), "ПН-" + std::to_string(i + 1),
                                   giveBack ? SqlValue() : SqlValue(Period::formatForSql(created + 14 * kDay))});
        }

        SqliteStatement payment = c.prepare(
            "INSERT INTO supplier_payments (supplier_id, kind, amount_minor, method, paid_at) VALUES (?, ?, ?, 'bank', ?)");
        // The ten kinds cycle by index: seven payments, then an advance, a refund and an
        // adjustment.
        static const char* const kinds[] = {"payment", "payment", "payment", "payment", "payment",
                                            "payment", "payment", "advance", "refund",  "adjustment"};
        for (int i = 0; i < kPayments; ++i) {
            const std::string kind = kinds[i % 10];
            const std::int64_t amount = price(random_) * 15;
            // Only half of the adjustments are negative tenths: i = 9 gives -amount / 10, while i
            // = 19 keeps the full amount.
            runPrepared(payment, {randomSupplier(), kind, kind == "adjustment" && i % 20 == 9 ? -amount / 10 : amount,
                                  Period::formatForSql(pastYear(random_))});
        }
    });
}

}  // namespace kavro::bench
