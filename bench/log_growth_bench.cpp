// How large the write-ahead log grows through a long run of writes made back to back, as a till
// open all day or a long count makes them: goods receipts, sales, write-offs and supplier payments
// taking turns, then product saves, each on the program's writing connection, while a reader on a
// connection of its own keeps reading the lists as the screens do after a write. After every write
// it takes the size of the -wal file; the log has to start over now and then and stay well under
// 64 MB, where it used to grow by every page written until the program closed. It also prints the
// longest write, which the writer's wait while a long log is copied to its end lengthens.
//
// The shop is a small one seeded by code. KAVRO_OPERATIONS sets the writes of each kind of run
// (3000).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/cart_item.h"
#include "domain/stock/document_line_input.h"
#include "product_edits.h"
#include "seeded_database.h"

namespace kavro::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMb = 64.0;

// The log's size after each write, the largest seen and how often it was cut back.
class LogWatch {
public:
    explicit LogWatch(const std::string& database) : log_(database + "-wal") {}
    void sample(Clock::time_point start) {
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::error_code missing;
        const double mb = static_cast<double>(fs::file_size(log_, missing)) / 1e6;
        if (missing) return;
        if (mb < last_) ++cutBack_;
        last_ = mb;
        largest_ = std::max(largest_, mb);
    }
    void print(const char* run, int writes, double seconds) const {
        std::printf(
            "%s: %d writes in %.1f s\n  log_largest_mb %.1f  (target < %.0f MB, %s)\n  log_end_mb %.1f\n"
            "  log_cut_back %d\n  longest_write_ms %.1f\n",
            run, writes, seconds, largest_, kTargetMb, largest_ < kTargetMb ? "met" : "NOT met", last_, cutBack_,
            longest_);
    }

private:
    fs::path log_;
    double last_ = 0;
    double largest_ = 0;
    double longest_ = 0;
    int cutBack_ = 0;
};

// Reads on a connection of its own, one after another, as the screens' background reads do after
// every write: the suppliers' debts and the first page of the goods.
class Reader {
public:
    explicit Reader(DatabaseService& database)
        : thread_([this, &database] {
              const std::unique_ptr<DatabaseService> reader = database.openReader();
              KavroRepository repository(*reader);
              while (!stop_) {
                  repository.suppliers().supplierDebts();
                  repository.products().listProductsPage(false, "", 0, 50);
                  ++reads_;
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~Reader() {
        stop_ = true;
        thread_.join();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    int reads() const { return reads_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> reads_{0};
    std::thread thread_;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int run() {
    const char* text = std::getenv("KAVRO_OPERATIONS");
    const int operations = text ? std::max(4, std::atoi(text)) : 3000;
    SeededDatabase shop({.products = 3000, .batchesPerProduct = 1.0, .receiptsPerProduct = 1.0});
    DatabaseService& database = shop.database();
    KavroRepository& repository = shop.repository();
    SqliteConnection& db = database.db();

    std::vector<std::int64_t> products;
    for (const SqlRow& row : db.query("SELECT id FROM products WHERE archived = 0")) {
        products.push_back(row["id"].integer());
    }
    const std::int64_t cashier = db.scalar("SELECT MIN(id) FROM employees WHERE archived = 0").integer();
    repository.shifts().openShift(cashier);
    const std::int64_t supplier = repository.suppliers().saveSupplier(std::nullopt, "ООО «Поставщик»", "", "").id();
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<std::size_t> which(0, products.size() - 1);
    const auto product = [&] {
        return Product::fromMap(*db.queryOne("SELECT * FROM products WHERE id = ?", {products[which(random)]}));
    };
    // Goods in stock, for a sale or a write-off.
    const auto inStock = [&](double quantity) {
        for (;;) {
            Product card = product();
            if (card.stock() >= quantity) return card;
        }
    };
    const auto lines = [&](int count, double quantity, bool fromStock) {
        std::vector<DocumentLineInput> drawn;
        for (int i = 0; i < count; ++i) {
            Product card = fromStock ? inStock(quantity) : product();
            const Money cost = card.costMoney();
            drawn.push_back({.cost = cost, .product = std::move(card), .quantity = quantity});
        }
        return drawn;
    };
    std::printf("%lld products, %.1f MB file\n", static_cast<long long>(products.size()),
                static_cast<double>(fs::file_size(database.path())) / 1e6);

    const Reader reader(database);
    LogWatch operationsLog(database.path());
    const int checkpointsBefore = database.backgroundCheckpoints();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < operations; ++i) {
        const Clock::time_point at = Clock::now();
        switch (i % 4) {
            case 0:
                repository.documents().createDocument(lines(5, 20, false), "", supplier, std::nullopt, "receipt");
                break;
            case 1: {
                std::vector<CartItem> cart;
                Money total;
                while (cart.size() < 3) {
                    cart.emplace_back(inStock(1), 1.0);
                    total += cart.back().totalMoney();
                }
                repository.sales().createSale(total, Money::zero, Money::zero, "", cashier, cart);
                break;
            }
            case 2:
                repository.documents().createDocument(lines(2, 1, true), "Бой", std::nullopt, std::nullopt, "writeoff");
                break;
            default:
                repository.suppliers().paySupplier(Money::fromMinor(150'000), cashier, SupplierPaymentKind::payment,
                                                   "bank", "", AppClock().now(), supplier);
                break;
        }
        operationsLog.sample(at);
    }
    operationsLog.print("receipts, sales, write-offs and payments", operations, secondsSince(start));

    LogWatch savesLog(database.path());
    start = Clock::now();
    for (int i = 0; i < operations; ++i) {
        ProductInput input = editOf(product());
        input.name = "Товар " + std::to_string(i);
        const Clock::time_point at = Clock::now();
        repository.products().saveProduct(input);
        savesLog.sample(at);
    }
    savesLog.print("product saves", operations, secondsSince(start));
    std::printf("background_checkpoints %d\nreads_meanwhile %d\n", database.backgroundCheckpoints() - checkpointsBefore,
                reader.reads());
    return 0;
}

}  // namespace
}  // namespace kavro::bench

int main() { return kavro::bench::run(); }
