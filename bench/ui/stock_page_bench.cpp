// The stock page on the grown shop of reports_shop.h (KAVRO_BENCH_REPORT_PRODUCTS=300000 is the
// largest: 3·10^5 products, 2·10^6 stock movements): the turnover report and the view model's load
// each against the least work that gives its result, prepared once and interleaved; the page
// opened as a user waits for it, from the click to the figures on screen, with the longest the
// UI thread went without its events and the memory the process reached; a page of rows read as
// the list scrolls. Then the document dialog's search and the warehouse page on a seeded shop of
// 100 000 products.

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bound_report.h"
#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "data/db/name_sort_keys.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/printing_service.h"
#include "report_bounds.h"
#include "reports_shop.h"
#include "seeded_database.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/card_list_model.h"
#include "ui/features/documents/document_products_model.h"
#include "ui/features/documents/documents_view.h"
#include "ui/features/stock/stock_report_view.h"
#include "ui/no_printing.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/stock_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui/with_application.h"

namespace kavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The middle of the figures (of an even count, the higher of the two middle ones).
double medianOf(std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

// A figure of the process from /proc/self/status ("VmRSS:", "VmHWM:"), in MB.
double statusMb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    }
    return 0;
}

// The page's period, as the view model starts it: the month so far. The shop's journal lies
// before it, so every row's opening is the whole of its product's journal.
struct StockPage {
    static StockPage& instance() {
        static StockPage page;
        return page;
    }
    BackgroundReads reads{ReportsShop::shared().database()};
    StockViewModel stock{ReportsShop::shared().repository(), reads};
    ServiceRegistry registry;

private:
    StockPage() { registry.provide(stock); }
};

// A turnover row as the bound keeps it.
struct PlainRow {
    std::int64_t id;
    std::string name, unit;
    double opening, incoming, outgoing;
    std::int64_t avgCost;
};

// The least the turnover report takes, on statements prepared once, in one read transaction on
// one connection as the report reads: the journal grouped along its product index, once for what
// lies before the period (each product's opening) and once for the rest (what came and went in
// it), merged with the active products in id order, the rows kept whole and put in name order.
class TurnoverReportBound {
public:
    TurnoverReportBound(SqliteConnection& db, const Period& period)
        : db_(db),
          period_(period),
          products_(db.prepare("SELECT id, name, avg_cost_minor, unit FROM products WHERE archived = 0 ORDER BY id")),
          before_(db.prepare(beforeSql)),
          since_(db.prepare(sinceSql(db, period))) {}

    static constexpr const char* beforeSql =
        "SELECT product_id, TOTAL(qty) FROM stock_movements WHERE product_id IS NOT NULL "
        "AND created_at < ?1 GROUP BY product_id ORDER BY product_id";

    // The rows from the period's start on: through the time index when they are few (here a month
    // that has just begun has none), otherwise along the product index.
    static std::string sinceSql(SqliteConnection& db, const Period& period) {
        const bool recent =
            db.scalar("SELECT COUNT(*) FROM stock_movements WHERE created_at >= ?", {period.sqlStart()}).integer() *
                4 <=
            db.scalar("SELECT COUNT(*) FROM stock_movements").integer();
        return std::string(
                   "SELECT product_id, TOTAL(qty) FILTER (WHERE qty > 0 AND created_at < ?2), "
                   "TOTAL(-qty) FILTER (WHERE qty < 0 AND created_at < ?2), TOTAL(qty) FROM stock_movements ") +
               (recent ? "INDEXED BY idx_stock_movements_created WHERE product_id IS NOT NULL AND created_at >= ?1"
                       : "WHERE product_id IS NOT NULL AND +created_at >= ?1") +
               " GROUP BY product_id ORDER BY product_id";
    }

    void run() {
        db_.exec("BEGIN");
        before_.bindAll({period_.sqlStart()});
        since_.bindAll({period_.sqlStart(), period_.sqlEnd()});
        bool moreBefore = before_.step();
        bool moreSince = since_.step();
        std::deque<PlainRow> rows;  // growing moves none of them
        while (products_.step()) {
            const std::int64_t id = products_.column(0).integer();
            while (moreBefore && before_.column(0).integer() < id) moreBefore = before_.step();
            while (moreSince && since_.column(0).integer() < id) moreSince = since_.step();
            PlainRow row{id, products_.text(1), products_.text(3), 0, 0, 0, products_.column(2).toInt().value_or(0)};
            if (moreBefore && before_.column(0).integer() == id) row.opening = before_.column(1).toDouble().value_or(0);
            if (moreSince && since_.column(0).integer() == id) {
                row.incoming = since_.column(1).toDouble().value_or(0);
                row.outgoing = since_.column(2).toDouble().value_or(0);
            }
            rows.push_back(std::move(row));
        }
        products_.reset();
        before_.reset();
        since_.reset();
        // The rows in that order, each moved once.
        std::vector<PlainRow> ordered;
        ordered.reserve(rows.size());
        for (const std::size_t at : inNameOrder(keys_, rows)) ordered.push_back(std::move(rows[at]));
        benchmark::DoNotOptimize(ordered);
        db_.exec("COMMIT");
    }

private:
    SqliteConnection& db_;
    Period period_;
    const NameSortKeys keys_;
    SqliteStatement products_, before_, since_;
};

// The least the stock page's figures take, on three connections to the file as the load reads
// them, each in its read transaction, with statements prepared once. On one thread the journal
// grouped along its product index, once for what lies before the period and once for the rest
// (what came and went in it, and with the opening its journal in all, which the integrity check
// compares with the card); on another every product's name along the name index, keyed by
// collation (made once, into one buffer) and sorted; on the reader's own connection every
// product with its open batches grouped along their product index, in id order. Then, those
// merged: the active rows' values summed, the ids of both lists and of the discrepancies in name
// order, the texts of the discrepancies listed, the first pages of rows read by product, the open
// issues and the batches about to expire.
class StockPageBound {
public:
    StockPageBound(SqliteConnection& db, const Period& period)
        : db_(db),
          journalDb_(asideOf(db)),
          namesDb_(asideOf(db)),
          period_(period),
          products_(db.prepare("SELECT id, avg_cost_minor, archived, stock FROM products ORDER BY id")),
          batches_(db.prepare("SELECT product_id, TOTAL(qty_left) FROM stock_batches "
                              "WHERE product_id IS NOT NULL AND qty_left > 0 GROUP BY product_id ORDER BY product_id")),
          before_(journalDb_->prepare(TurnoverReportBound::beforeSql)),
          since_(journalDb_->prepare(TurnoverReportBound::sinceSql(*journalDb_, period))),
          names_(namesDb_->prepare("SELECT id, name FROM products ORDER BY name")),
          row_(db.prepare("SELECT name, unit, avg_cost_minor FROM products WHERE id = ?")),
          rowJournal_(db.prepare("SELECT TOTAL(CASE WHEN created_at < ?1 THEN qty END), "
                                 "TOTAL(CASE WHEN created_at >= ?1 AND qty > 0 THEN qty END), "
                                 "TOTAL(CASE WHEN created_at >= ?1 AND qty < 0 THEN -qty END) FROM stock_movements "
                                 "WHERE product_id = ?3 AND created_at < ?2")),
          issues_(db.prepare("SELECT * FROM integrity_issues WHERE resolved_at IS NULL ORDER BY id DESC")),
          expiring_(db.prepare("SELECT b.*, COALESCE(s.name, '') FROM stock_batches b LEFT JOIN suppliers s "
                               "ON s.id = b.supplier_id WHERE b.qty_left > 0 AND b.expires_at IS NOT NULL "
                               "AND b.expires_at <= ? AND EXISTS (SELECT 1 FROM products p WHERE p.id = b.product_id) "
                               "ORDER BY b.expires_at, b.id")) {}

    // With `pages`, the first rows of both lists too, as the page shows them at once.
    void run(int pages) {
        for (SqliteConnection* db : {&db_, journalDb_.get(), namesDb_.get()}) db->exec("BEGIN");
        std::vector<Sums> sums;
        std::thread journal([&] { sumJournal(sums); });
        std::vector<std::int64_t> byName;
        std::thread names([&] { byName = sortNames(); });

        struct Product {
            std::int64_t id, cost;
            double card, batches;
            bool active;
        };
        std::vector<Product> products;
        bool moreBatches = batches_.step();
        while (products_.step()) {
            const std::int64_t id = products_.column(0).integer();
            while (moreBatches && batches_.column(0).integer() < id) moreBatches = batches_.step();
            products.push_back(
                {id, products_.column(1).toInt().value_or(0), products_.column(3).toDouble().value_or(0),
                 moreBatches && batches_.column(0).integer() == id ? batches_.column(1).toDouble().value_or(0) : 0,
                 products_.column(2).integer() == 0});
        }
        products_.reset();
        batches_.reset();
        journal.join();

        Money opening = Money::zero;
        Money closing = Money::zero;
        enum : std::uint8_t { active = 1, moving = 2, differs = 4 };
        std::vector<std::uint8_t> kinds(products.size());
        auto next = sums.begin();
        for (std::size_t i = 0; i < products.size(); ++i) {
            const Product& p = products[i];
            while (next != sums.end() && next->id < p.id) ++next;
            const Sums s = next != sums.end() && next->id == p.id ? *next : Sums{};
            // Archived products count only when their card differs from their journal or batches.
            if (std::abs(p.card - s.journal) > 1e-6 || std::abs(std::max(p.card, 0.0) - p.batches) > 1e-6)
                kinds[i] = differs;
            if (!p.active) continue;
            const Money cost = Money::fromSql(SqlValue(p.cost));
            const double end = s.opening + s.incoming - s.outgoing;
            opening += cost.multiply(s.opening);
            closing += cost.multiply(end);
            kinds[i] |= active;
            if (s.opening != 0 || s.incoming != 0 || s.outgoing != 0 || end != 0) kinds[i] |= moving;
        }
        names.join();
        std::vector<std::int64_t> ids, movingIds;
        std::size_t differing = 0;
        ids.reserve(byName.size());
        for (const std::int64_t id : byName) {
            const std::size_t at = static_cast<std::size_t>(
                std::lower_bound(products.begin(), products.end(), id,
                                 [](const Product& p, std::int64_t wanted) { return p.id < wanted; }) -
                products.begin());
            if (kinds[at] & active) ids.push_back(id);
            if (kinds[at] & moving) movingIds.push_back(id);
            // The texts of the discrepancies listed.
            if ((kinds[at] & differs) && differing++ < StockViewModel::listedDiscrepancies) {
                row_.bindAll({id});
                row_.step();
                benchmark::DoNotOptimize(row_.text(0));
                row_.reset();
            }
        }
        benchmark::DoNotOptimize(opening);
        benchmark::DoNotOptimize(closing);
        benchmark::DoNotOptimize(differing);
        for (int page = 0; page < pages; ++page) {
            for (const std::vector<std::int64_t>* list : {&movingIds, &ids}) {
                const std::size_t from = static_cast<std::size_t>(page) * StockViewModel::pageSize;
                for (std::size_t i = from; i < std::min(list->size(), from + StockViewModel::pageSize); ++i)
                    readRow((*list)[i]);
            }
        }
        while (issues_.step()) benchmark::DoNotOptimize(issues_.column(0));
        issues_.reset();
        expiring_.bindAll({Period::formatForSql(AppClock().now() + 30 * 86400)});
        while (expiring_.step()) benchmark::DoNotOptimize(expiring_.column(0));
        expiring_.reset();
        for (SqliteConnection* db : {&db_, journalDb_.get(), namesDb_.get()}) db->exec("COMMIT");
    }

private:
    struct Sums {
        std::int64_t id = 0;
        double opening = 0, incoming = 0, outgoing = 0, journal = 0;
    };

    // A further read-only connection to db's file, as the load opens it.
    static std::unique_ptr<SqliteConnection> asideOf(SqliteConnection& db) {
        auto aside = std::make_unique<SqliteConnection>(sqlite3_db_filename(db.handle(), "main"),
                                                        SqliteConnection::Mode::readOnly);
        aside->exec("PRAGMA busy_timeout = 5000; PRAGMA cache_size = -2048; PRAGMA query_only = ON");
        return aside;
    }

    // Every product with journal rows, in id order.
    void sumJournal(std::vector<Sums>& sums) {
        before_.bindAll({period_.sqlStart()});
        since_.bindAll({period_.sqlStart(), period_.sqlEnd()});
        bool moreBefore = before_.step();
        bool moreSince = since_.step();
        while (moreBefore || moreSince) {
            const std::int64_t b = moreBefore ? before_.column(0).integer() : INT64_MAX;
            const std::int64_t n = moreSince ? since_.column(0).integer() : INT64_MAX;
            Sums s{.id = std::min(b, n)};
            if (b == s.id) {
                s.opening = s.journal = before_.column(1).toDouble().value_or(0);
                moreBefore = before_.step();
            }
            if (n == s.id) {
                s.incoming = since_.column(1).toDouble().value_or(0);
                s.outgoing = since_.column(2).toDouble().value_or(0);
                s.journal += since_.column(3).toDouble().value_or(0);
                moreSince = since_.step();
            }
            sums.push_back(s);
        }
        before_.reset();
        since_.reset();
    }

    std::vector<std::int64_t> sortNames() {
        std::string keys;
        struct Entry {
            std::size_t at, length;
            std::int64_t id;
        };
        std::vector<Entry> entries;
        while (names_.step()) {
            const std::size_t at = keys.size();
            keys_.appendTo(keys, names_.textView(1).value_or(std::string_view()));
            entries.push_back({at, keys.size() - at, names_.column(0).integer()});
        }
        names_.reset();
        const auto keyOf = [&](const Entry& e) { return std::string_view(keys).substr(e.at, e.length); };
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            const int byKey = keyOf(a).compare(keyOf(b));
            return byKey != 0 ? byKey < 0 : a.id < b.id;
        });
        std::vector<std::int64_t> ids;
        ids.reserve(entries.size());
        for (const Entry& e : entries) ids.push_back(e.id);
        return ids;
    }

    void readRow(std::int64_t id) {
        row_.bindAll({id});
        row_.step();
        rowJournal_.bindAll({period_.sqlStart(), period_.sqlEnd(), id});
        rowJournal_.step();
        benchmark::DoNotOptimize(row_.text(0));
        benchmark::DoNotOptimize(rowJournal_.column(0));
        rowJournal_.reset();
        row_.reset();
    }

    SqliteConnection& db_;
    std::unique_ptr<SqliteConnection> journalDb_;
    std::unique_ptr<SqliteConnection> namesDb_;
    Period period_;
    const NameSortKeys keys_;
    SqliteStatement products_, batches_, before_, since_, names_, row_, rowJournal_, issues_, expiring_;
};

// The turnover report, all its rows in name order, against its bound: over the page's period (the month so far, after
// the shop's journal) and over June 2025, in the middle of it.
void BM_TurnoverReport(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    StockPage& page = StockPage::instance();
    const bool june = state.range(0) == 1;
    const Instant first = june ? 1748736000 : page.stock.start();
    const Instant last = june ? 1751241600 : page.stock.end();
    TurnoverReportBound bound(shop.database().db(), Period::days(first, last));
    std::vector<double> operationMs;
    std::vector<double> boundMs;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(shop.repository().reports().turnoverReport(first, last));
        operationMs.push_back(msSince(start));
        start = Clock::now();
        bound.run();
        boundMs.push_back(msSince(start));
    }
    state.counters["products"] = static_cast<double>(shop.products());
    reportAgainstBound(state, june ? "turnoverReport June (median)" : "turnoverReport (median)", medianOf(operationMs),
                       "bound", medianOf(boundMs), 1.3);
}
BENCHMARK(BM_TurnoverReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// From asking to the figures delivered on the UI thread, against the bound on a read connection
// like the one the load runs on (its page cache as small) and two more beside it, as the load
// opens them; the page shows "Загрузка…" meanwhile.
void BM_StockViewModelLoad(benchmark::State& state) {
    ReportsShop& shop = ReportsShop::shared();
    StockPage& page = StockPage::instance();
    const std::unique_ptr<DatabaseService> reader = shop.database().openReader();
    StockPageBound bound(reader->db(), Period::days(page.stock.start(), page.stock.end()));
    std::vector<double> operationMs;
    std::vector<double> boundMs;
    for (auto _ : state) {
        auto start = Clock::now();
        page.stock.load();
        page.reads.waitIdle();
        operationMs.push_back(msSince(start));
        start = Clock::now();
        bound.run(1);
        boundMs.push_back(msSince(start));
    }
    state.counters["rows"] = page.stock.turnoverCount();
    reportAgainstBound(state, "StockViewModel::load (median)", medianOf(operationMs), "bound", medianOf(boundMs), 1.3);
}
BENCHMARK(BM_StockViewModelLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// The page opened as the user opens it: built, shown, its load asked for after the first frame,
// the figures on screen. A timer that should tick every 5 ms notes the longest gap between its
// ticks; the process's peak resident memory is taken afresh for each opening.
void BM_StockPageOpens(benchmark::State& state) {
    StockPage& page = StockPage::instance();
    page.reads.waitIdle();
    double total = 0;
    double worst = 0;
    std::vector<double> each;
    double stall = 0;
    double peak = 0;
    double held = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const double before = statusMb("VmRSS:");
        double longest = 0;
        Clock::time_point tick = Clock::now();
        QTimer meter;
        meter.setInterval(5);
        QObject::connect(&meter, &QTimer::timeout, [&] {
            longest = std::max(longest, msSince(tick));
            tick = Clock::now();
        });
        const auto start = Clock::now();
        meter.start();
        {
            // Until the load the showing asks for has delivered its figures.
            QEventLoop shown;
            bool asked = false;
            const QMetaObject::Connection arrived =
                QObject::connect(&page.stock, &StockViewModel::changed, &shown, [&] {
                    asked = asked || page.stock.loading();
                    if (asked && !page.stock.loading()) shown.quit();
                });
            StockReportView view(page.registry);
            view.resize(1100, 760);
            view.show();
            shown.exec();
            QObject::disconnect(arrived);
            QCoreApplication::processEvents();
            const double ms = msSince(start);
            total += ms;
            worst = std::max(worst, ms);
            each.push_back(ms);
            benchmark::DoNotOptimize(view.grab().width());
            held = statusMb("VmRSS:") - before;
        }
        meter.stop();
        stall = std::max(stall, longest);
        peak = std::max(peak, statusMb("VmHWM:"));
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["fastest_figures_ms"] = *std::min_element(each.begin(), each.end());
    state.SetLabel(againstLimit(state, "figures", total / runs, 2000, "ms") + "; " +
                   againstLimit(state, "median figures", medianOf(each), 2000, "ms") + "; " +
                   againstLimit(state, "worst figures", worst, 2000, "ms") + "; " +
                   againstLimit(state, "longest UI stall", stall, 100, "ms") + "; " +
                   againstLimit(state, "peak RSS", peak, 150, "MB"));
    state.counters["held_while_shown_mb"] = held;
}
BENCHMARK(BM_StockPageOpens)->Unit(benchmark::kMillisecond)->Iterations(5);

// A page of rows further down the list, read on the UI thread as the list scrolls to it.
void BM_TurnoverPageScrolledTo(benchmark::State& state) {
    StockPage& page = StockPage::instance();
    if (!page.stock.loaded()) {
        page.stock.load();
        page.reads.waitIdle();
    }
    const int pages = std::max(1, page.stock.turnoverCount() / StockViewModel::pageSize);
    double worst = 0;
    double total = 0;
    int step = 0;
    for (auto _ : state) {
        // Pages spread over the whole list, none held yet.
        const int number = (++step * 7919) % pages;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(page.stock.turnoverRow(number * StockViewModel::pageSize).id());
        const double ms = msSince(start);
        total += ms;
        worst = std::max(worst, ms);
    }
    state.SetLabel(againstLimit(state, "page", total / static_cast<double>(state.iterations()), 16, "ms") + "; " +
                   againstLimit(state, "worst page", worst, 100, "ms"));
}
BENCHMARK(BM_TurnoverPageScrolledTo)->Unit(benchmark::kMillisecond)->Iterations(50);

// The filter switched on the page with its figures: the other list's first page is held.
void BM_MovementFilterSwitch(benchmark::State& state) {
    StockPage& page = StockPage::instance();
    StockReportView view(page.registry);
    view.resize(1100, 760);
    page.stock.load();
    page.reads.waitIdle();
    bool on = page.stock.onlyWithMovement();
    for (auto _ : state) {
        on = !on;
        page.stock.toggleOnlyWithMovement(on);
        benchmark::DoNotOptimize(view.turnoverModel().index(0, 0).data());
    }
    state.counters["reads_queued"] = page.reads.pending();
}
BENCHMARK(BM_MovementFilterSwitch)->Unit(benchmark::kMillisecond);

// Five receipts of goods and five sale lines a product: about a million journal rows.
SeededDatabase& shop() {
    return SeededDatabase::shared(
        {.products = 100'000, .batchesPerProduct = 5.0, .receiptsPerProduct = 1.7, .linesPerReceipt = 3});
}

// One letter typed into the dialog's search: the first page of the matching goods read.
void BM_DocumentSearchKeystroke(benchmark::State& state) {
    KavroRepository& repository = shop().repository();
    // As at start-up, the catalogue's search index is built once in the background, a one-off
    // cost no keystroke pays.
    repository.products().listProductsPage(false, "", 0, 1);
    repository.products().waitForSearchIndex();
    // Read where it is asked, so that a key's figure is the read and the rows it shows.
    DocumentProductsModel model([&repository](const std::string& text, QObject*, PageRead read) {
        read.deliver(repository.products().listProductsPage(false, text, read.offset, read.limit));
    });
    const char* texts[] = {"м", "мо", "мол", "моло"};
    double total = 0;
    double worst = 0;
    int typed = 0;
    for (auto _ : state) {
        for (const char* text : texts) {
            const auto start = Clock::now();
            model.setSearch(text);
            benchmark::DoNotOptimize(model.rowCount());
            const double ms = msSince(start);
            total += ms;
            worst = std::max(worst, ms);
            ++typed;
        }
    }
    state.counters["keystroke_ms"] = total / typed;
    state.counters["worst_ms"] = worst;
    state.counters["within_16ms"] = worst < 16 ? 1 : 0;
}
BENCHMARK(BM_DocumentSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

// The warehouse page with the 500 newest documents the inventory holds, built and drawn once.
void BM_DocumentsPageOnScreen(benchmark::State& state) {
    KavroRepository& repository = shop().repository();
    NoPrinting printer;
    PrintingService printing(printer);
    FormPrintService forms(printing);
    BackgroundReads reads(shop().database());
    InventoryViewModel inventory(repository, reads);
    inventory.load();
    // The suppliers the page's dialogs offer, loaded at start-up as the program does.
    SuppliersViewModel suppliers(repository, reads);
    suppliers.load();
    reads.waitIdle();
    SessionViewModel session(repository);
    ServiceRegistry registry;
    registry.provide(repository);
    registry.provide(inventory);
    registry.provide(suppliers);
    registry.provide(session);
    registry.provide(forms);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        DocumentsView view(registry);
        view.resize(1100, 760);
        benchmark::DoNotOptimize(view.grab().width());
        total += msSince(start);
    }
    const double ms = total / static_cast<double>(state.iterations());
    state.counters["documents"] = static_cast<double>(inventory.documents()->size());
    state.counters["page_ms"] = ms;
    state.counters["within_100ms"] = ms < 100 ? 1 : 0;
}
BENCHMARK(BM_DocumentsPageOnScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) { return kavro::bench::runWithApplication(argc, argv); }
