// How the write-ahead log and the writes fare through long runs of writes made back to back, as a
// till open all day or a long count makes them: goods receipts, sales, write-offs and supplier
// payments taking turns, then product saves, each on the program's writing connection, beside
// readers on connections of their own. Every run is made with two kinds of reader:
// - the screens' reader, which reads the suppliers' debts and the first page of the goods every
//   20 ms, as the screens do after a write;
// - that one, and beside it a reader that holds its snapshot for 2 s and then lets go for 1 s, as
//   a report, the stock page or the check of a file closed uncleanly holds one.
// Printed per run: the longest write, the writes over 100 ms, the longest wait of a write on the
// lock (what its busy handler slept), the largest size the -wal file reached (target: under 64 MB),
// its size at the end and how often it was cut back; with the holding reader also the longest
// time the log stayed at 64 MB or more once the reader had let go. The file is cut back only while
// the writer is quiet, so through a run without pauses it keeps the largest size it reached; so
// the same two figures are also given for the part of the log in use (the frames since it last
// started over), and the file's size half a second after the run.
//
// Two shops: a small one of 3 000 products, seeded by the run, and the largest one (3·10^5
// products, 10^6 sale lines), seeded once and kept in the system's temporary folder (see
// keptSeededShop), each run on a copy of it. KAVRO_OPERATIONS sets the writes of each run (3000);
// KAVRO_LOG_SHOPS=small or large runs that shop alone.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "data/db/read_transaction.h"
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
#include "support/temp_dir.h"

namespace kavro::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMb = 64.0;
constexpr double kLongWriteMs = 100.0;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The writer's busy handler: SQLite's own sleeps of busy_timeout = 5000, with the time slept counted,
// which is what a write waited on the lock.
class LockWaits {
public:
    explicit LockWaits(SqliteConnection& db) : db_(db) { sqlite3_busy_handler(db.handle(), &LockWaits::sleep, this); }
    ~LockWaits() { db_.exec("PRAGMA busy_timeout = 5000"); }
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;
    double sleptMs() const { return static_cast<double>(sleptUs_.load()) / 1000.0; }

private:
    static int sleep(void* self, int tries) {
        static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        static constexpr int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
        constexpr int last = 11;
        constexpr int timeoutMs = 5000;
        int delay = tries <= last ? delays[tries] : delays[last];
        const int prior = tries <= last ? totals[tries] : totals[last] + delays[last] * (tries - last);
        if (prior + delay > timeoutMs) {
            delay = timeoutMs - prior;
            if (delay <= 0) return 0;
        }
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        static_cast<LockWaits*>(self)->sleptUs_ +=
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        return 1;
    }

    SqliteConnection& db_;
    std::atomic<long long> sleptUs_{0};
};

// Sleeps until the time or until stopped; false when stopped.
class Stop {
public:
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
    }
    bool sleepFor(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        return !wake_.wait_for(lock, time, [this] { return stopped_; });
    }
    bool stopped() {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
};

// Reads on a connection of its own, one after another, as the screens' background reads do after
// every write: the suppliers' debts and the first page of the goods.
class ScreensReader {
public:
    explicit ScreensReader(DatabaseService& database)
        : thread_([this, &database] {
              const std::unique_ptr<DatabaseService> reader = database.openReader();
              KavroRepository repository(*reader);
              do {
                  repository.suppliers().supplierDebts();
                  repository.products().listProductsPage(false, "", 0, 50);
                  ++reads_;
              } while (stop_.sleepFor(std::chrono::milliseconds(20)));
          }) {}
    ~ScreensReader() {
        stop_.stop();
        thread_.join();
    }
    ScreensReader(const ScreensReader&) = delete;
    ScreensReader& operator=(const ScreensReader&) = delete;
    int reads() const { return reads_; }

private:
    Stop stop_;
    std::atomic<int> reads_{0};
    std::thread thread_;
};

// Takes a snapshot and holds it for 2 s, lets go for 1 s, and again.
class HoldingReader {
public:
    explicit HoldingReader(DatabaseService& database)
        : thread_([this, &database] {
              const std::unique_ptr<DatabaseService> reader = database.openReader();
              for (;;) {
                  {
                      const ReadTransaction read(reader->db());
                      reader->db().scalar("SELECT COUNT(*) FROM sales");
                      holding_ = true;
                      const bool going = stop_.sleepFor(std::chrono::seconds(2));
                      letGo_ = Clock::now().time_since_epoch().count();
                      holding_ = false;
                      if (!going) break;
                  }
                  ++holds_;
                  if (!stop_.sleepFor(std::chrono::seconds(1))) break;
              }
          }) {}
    ~HoldingReader() {
        stop_.stop();
        thread_.join();
    }
    HoldingReader(const HoldingReader&) = delete;
    HoldingReader& operator=(const HoldingReader&) = delete;
    bool holding() const { return holding_; }
    // When it last let go; the epoch before it ever did.
    Clock::time_point letGo() const { return Clock::time_point(Clock::duration(letGo_.load())); }
    int holds() const { return holds_; }

private:
    Stop stop_;
    std::atomic<bool> holding_{false};
    std::atomic<Clock::rep> letGo_{0};
    std::atomic<int> holds_{0};
    std::thread thread_;
};

// The figures of one run, taken after each write.
class RunFigures {
public:
    RunFigures(const std::string& database, const LockWaits& waits, const HoldingReader* holder)
        : log_(database + "-wal"), index_(database + "-shm"), waits_(waits), holder_(holder) {}

    void before() {
        start_ = Clock::now();
        slept_ = waits_.sleptMs();
    }
    void after() {
        const Clock::time_point now = Clock::now();
        const double ms = msBetween(start_, now);
        longest_ = std::max(longest_, ms);
        if (ms > kLongWriteMs) ++overLong_;
        const double waited = waits_.sleptMs() - slept_;
        longestWait_ = std::max(longestWait_, waited);
        if (waited > 0) ++waitedOnLock_;
        ++writes_;
        std::error_code missing;
        const double mb = static_cast<double>(fs::file_size(log_, missing)) / 1e6;
        if (missing) return;
        if (mb < last_) ++cutBack_;
        last_ = mb;
        largest_ = std::max(largest_, mb);
        const bool afterLetGo = holder_ && !holder_->holding() && holder_->letGo().time_since_epoch().count() != 0;
        if (afterLetGo && mb >= kTargetMb) {
            overTargetAfterLetGo_ = std::max(overTargetAfterLetGo_, msBetween(holder_->letGo(), now));
        }
        const double inUse = inUseMb();
        largestInUse_ = std::max(largestInUse_, inUse);
        if (afterLetGo && inUse >= kTargetMb) {
            inUseOverTargetAfterLetGo_ = std::max(inUseOverTargetAfterLetGo_, msBetween(holder_->letGo(), now));
        }
    }
    // The writer pauses: the log's file a moment later, once the checkpoints' thread has cut it
    // back.
    void pause() {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::error_code missing;
        afterPause_ = static_cast<double>(fs::file_size(log_, missing)) / 1e6;
    }
    void print(const std::string& run, double seconds) const {
        std::printf("%s: %d writes in %.1f s\n", run.c_str(), writes_, seconds);
        std::printf("  longest_write_ms %.1f\n  writes_over_100_ms %d\n", longest_, overLong_);
        std::printf("  longest_lock_wait_ms %.1f\n  writes_that_waited_on_the_lock %d\n", longestWait_, waitedOnLock_);
        std::printf("  log_largest_mb %.1f  (target < %.0f MB, %s)\n  log_end_mb %.1f\n  log_cut_back %d\n", largest_,
                    kTargetMb, largest_ < kTargetMb ? "met" : "NOT met", last_, cutBack_);
        if (holder_) std::printf("  log_over_64_mb_after_let_go_ms %.1f\n", overTargetAfterLetGo_);
        std::printf("  log_in_use_largest_mb %.1f\n", largestInUse_);
        if (holder_) std::printf("  log_in_use_over_64_mb_after_let_go_ms %.1f\n", inUseOverTargetAfterLetGo_);
        std::printf("  log_after_a_pause_mb %.1f\n", afterPause_);
        std::fflush(stdout);
    }

private:
    // The frames the log holds since it last started over, as the header of its index in shared
    // memory tells: the frame count at byte 16 (SQLite's documented layout); the file may be
    // longer, the rest of it left from before.
    double inUseMb() const {
        std::ifstream index(index_, std::ios::binary);
        std::uint32_t frames = 0;
        if (!index.seekg(16) || !index.read(reinterpret_cast<char*>(&frames), sizeof frames)) return 0;
        return (32.0 + static_cast<double>(frames) * (24 + 4096)) / 1e6;
    }

    fs::path log_;
    fs::path index_;
    const LockWaits& waits_;
    const HoldingReader* holder_;
    Clock::time_point start_;
    double slept_ = 0;
    int writes_ = 0;
    double longest_ = 0;
    int overLong_ = 0;
    double longestWait_ = 0;
    int waitedOnLock_ = 0;
    double last_ = 0;
    double largest_ = 0;
    int cutBack_ = 0;
    double overTargetAfterLetGo_ = 0;
    double largestInUse_ = 0;
    double inUseOverTargetAfterLetGo_ = 0;
    double afterPause_ = 0;
};

// The writes of the runs on one open shop.
class Writes {
public:
    Writes(DatabaseService& database, KavroRepository& repository)
        : repository_(repository), db_(database.db()), random_(20261217) {
        for (const SqlRow& row : db_.query("SELECT id FROM products WHERE archived = 0")) {
            products_.push_back(row["id"].integer());
        }
        cashier_ = db_.scalar("SELECT MIN(id) FROM employees WHERE archived = 0").integer();
        repository.shifts().openShift(cashier_);
        supplier_ = repository.suppliers().saveSupplier(std::nullopt, "ООО «Поставщик»", "", "").id();
    }

    std::size_t products() const { return products_.size(); }

    // Receipts, sales, write-offs and payments in turn.
    void operation(int i, RunFigures& figures) {
        switch (i % 4) {
            case 0: {
                std::vector<DocumentLineInput> drawn = lines(5, 20, false);
                figures.before();
                repository_.documents().createDocument(drawn, "", supplier_, std::nullopt, "receipt");
                break;
            }
            case 1: {
                std::vector<CartItem> cart;
                Money total;
                while (cart.size() < 3) {
                    cart.emplace_back(inStock(1), 1.0);
                    total += cart.back().totalMoney();
                }
                figures.before();
                repository_.sales().createSale(total, Money::zero, Money::zero, "", cashier_, cart);
                break;
            }
            case 2: {
                std::vector<DocumentLineInput> drawn = lines(2, 1, true);
                figures.before();
                repository_.documents().createDocument(drawn, "Бой", std::nullopt, std::nullopt, "writeoff");
                break;
            }
            default:
                figures.before();
                repository_.suppliers().paySupplier(Money::fromMinor(150'000), cashier_, SupplierPaymentKind::payment,
                                                    "bank", "", AppClock().now(), supplier_);
                break;
        }
        figures.after();
    }

    void save(int i, RunFigures& figures) {
        ProductInput input = editOf(product());
        input.name = "Товар " + std::to_string(i);
        figures.before();
        repository_.products().saveProduct(input);
        figures.after();
    }

private:
    Product product() {
        return Product::fromMap(*db_.queryOne("SELECT * FROM products WHERE id = ?", {products_[which(random_)]}));
    }
    // Goods in stock, for a sale or a write-off.
    Product inStock(double quantity) {
        for (;;) {
            Product card = product();
            if (card.stock() >= quantity) return card;
        }
    }
    std::vector<DocumentLineInput> lines(int count, double quantity, bool fromStock) {
        std::vector<DocumentLineInput> drawn;
        for (int i = 0; i < count; ++i) {
            Product card = fromStock ? inStock(quantity) : product();
            const Money cost = card.costMoney();
            drawn.push_back({.cost = cost, .product = std::move(card), .quantity = quantity});
        }
        return drawn;
    }
    std::size_t which(std::mt19937_64& random) {
        return std::uniform_int_distribution<std::size_t>(0, products_.size() - 1)(random);
    }

    KavroRepository& repository_;
    SqliteConnection& db_;
    std::mt19937_64 random_;
    std::vector<std::int64_t> products_;
    std::int64_t cashier_ = 0;
    std::int64_t supplier_ = 0;
};

// Both runs with both kinds of reader on the open shop.
void runAll(const std::string& shop, DatabaseService& database, KavroRepository& repository, int operations) {
    Writes writes(database, repository);
    // The search index is built once for a shop; the saves catch it up.
    repository.products().listProductsPage(false, "", 0, 1);
    repository.products().waitForSearchIndex();
    std::printf("%s: %zu products, %.1f MB file\n", shop.c_str(), writes.products(),
                static_cast<double>(fs::file_size(database.path())) / 1e6);
    const LockWaits waits(database.db());
    for (const bool holding : {false, true}) {
        const std::string readers = holding ? "the screens' reader and one holding 2 s" : "the screens' reader";
        const int checkpointsBefore = database.backgroundCheckpoints();
        const ScreensReader screens(database);
        const std::unique_ptr<HoldingReader> holder = holding ? std::make_unique<HoldingReader>(database) : nullptr;
        RunFigures operationsRun(database.path(), waits, holder.get());
        Clock::time_point start = Clock::now();
        for (int i = 0; i < operations; ++i) writes.operation(i, operationsRun);
        operationsRun.pause();
        operationsRun.print(shop + ", receipts, sales, write-offs and payments, " + readers, secondsSince(start));
        RunFigures savesRun(database.path(), waits, holder.get());
        start = Clock::now();
        for (int i = 0; i < operations; ++i) writes.save(i, savesRun);
        savesRun.pause();
        savesRun.print(shop + ", product saves, " + readers, secondsSince(start));
        std::printf("  background_checkpoints %d\n  screen_reads %d\n",
                    database.backgroundCheckpoints() - checkpointsBefore, screens.reads());
        if (holder) std::printf("  snapshots_held %d\n", holder->holds());
    }
}

int run() {
    const char* text = std::getenv("KAVRO_OPERATIONS");
    const int operations = text ? std::max(4, std::atoi(text)) : 3000;
    const char* only = std::getenv("KAVRO_LOG_SHOPS");
    const auto wanted = [&](const char* shop) { return only == nullptr || std::strcmp(only, shop) == 0; };
    if (wanted("small")) {
        SeededDatabase shop({.products = 3000, .batchesPerProduct = 1.0, .receiptsPerProduct = 1.0});
        runAll("small shop", shop.database(), shop.repository(), operations);
    }
    if (wanted("large")) {
        const fs::path kept = keptSeededShop(largestShop(), kMillionSaleLinesMake);
        const test::TempDir copy("kavro-bench");
        copyKeptShop(kept, copy.path());
        const std::unique_ptr<DatabaseService> database = openScratchDatabase(copy.path());
        KavroRepository repository(*database);
        runAll("largest shop", *database, repository, operations);
    }
    return 0;
}

}  // namespace
}  // namespace kavro::bench

int main() { return kavro::bench::run(); }
