// The goods page in a shop of 100 000 products, measured as a user waits for it. Its lists are read
// on the background reader: after a sale or any write the view model's load is under way, and a
// page opened or switched to the archive then shows what it held until the fresh lists land.
//
// - BM_ProductsPageOpen: the load queued, the click on the goods page: from the click until the
//   page is built, the load has landed and the page is drawn with its first list.
// - BM_ProductsPageToArchive: the same on the open page, the click on the archive switch.
// - BM_ProductsPageSearchLetter: a first search letter typed (InventoryViewModel::setSearch and the
//   table model refilled), against the two reads through the repository.
//
// The first two are set against the least work that gives the page drawn with what the load
// delivers, interleaved with them: the load's reads in raw SQL on statements prepared once (the
// first page of the active and of the archived listing with their counts, and the newest warehouse
// documents), then the page built or switched over those lists and drawn once; and the worst of
// them against 100 ms.

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/printing_service.h"
#include "listing_order.h"
#include "seeded_database.h"
#include "ui/core/registry/service_registry.h"
#include "ui/features/products/product_table_model.h"
#include "ui/features/products/products_view.h"
#include "ui/no_printing.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/with_application.h"

namespace kavro::bench {
namespace {

constexpr double kTargetRatio = 1.3;
constexpr double kBudgetMs = 100.0;

struct GoodsPage {
    static GoodsPage& instance() {
        static GoodsPage page;
        return page;
    }

    SeededDatabase& shop = SeededDatabase::shared({.products = 100'000});
    BackgroundReads reads{shop.database()};
    InventoryViewModel inventory{shop.repository(), reads};
    SessionViewModel session{shop.repository()};
    AdminViewModel admin{shop.repository(), reads};
    NoPrinting printer;
    PrintingService printing{printer};
    LabelPrintService labels{printing};
    ServiceRegistry registry;
    ProductTableModel model;

private:
    GoodsPage() {
        registry.provide(shop.repository());
        registry.provide(inventory);
        registry.provide(session);
        registry.provide(admin);
        registry.provide(labels);
        // As at start-up: the lists are loaded, and the search index built once in the background.
        inventory.load();
        reads.waitIdle();
        shop.repository().products().waitForSearchIndex();
    }
};

// What the view model's load reads, as raw SQL: each listing's first page with its count in a
// snapshot of its own, as the load reads them, and the newest documents, each row read by position
// into plain values.
class LoadBound {
public:
    explicit LoadBound(SqliteConnection& db)
        : active_(ListingBound::inOrder(db, false, InventoryViewModel::firstPageSize)),
          archived_(ListingBound::inOrder(db, true, InventoryViewModel::firstPageSize)),
          documents_(db.prepare("SELECT d.id, d.type, d.note, d.total_minor, d.created_at, COALESCE(s.name, ''), "
                                "d.status, d.number, d.external_number FROM documents d "
                                "LEFT JOIN suppliers s ON s.id = d.supplier_id ORDER BY d.id DESC LIMIT 500")) {}

    void run() {
        benchmark::DoNotOptimize(active_.run());
        benchmark::DoNotOptimize(archived_.run());
        struct Document {
            std::int64_t id;
            std::string type, note;
            std::int64_t total;
            std::string createdAt, supplier, status, number, externalNumber;
        };
        std::vector<Document> documents;
        documents.reserve(500);
        while (documents_.step()) {
            const SqliteStatement& r = documents_;
            documents.push_back({r.column(0).integer(), r.text(1), r.text(2), r.column(3).toInt().value_or(0),
                                 r.text(4), r.text(5), r.text(6), r.text(7), r.text(8)});
        }
        documents_.reset();
        benchmark::DoNotOptimize(documents);
    }

private:
    ListingBound active_;
    ListingBound archived_;
    SqliteStatement documents_;
};

// The load a write queues, then the click `click`, until the page is drawn with the lists landed;
// interleaved with its bound: the load's reads in raw SQL, then the page built or switched by
// `draw` over the lists the view model holds and drawn once, the least the page costs to show.
template <class Click, class Draw>
void whileTheLoadIsUnderWay(benchmark::State& state, const char* figure, Click click, Draw draw) {
    GoodsPage& goods = GoodsPage::instance();
    goods.inventory.setSearch("");
    goods.reads.waitIdle();
    LoadBound reads(goods.shop.database().db());
    double stepMs = 0;
    double boundMs = 0;
    double worstMs = 0;
    for (auto _ : state) {
        goods.inventory.load();
        auto start = Clock::now();
        click(goods);
        const double ms = millisecondsSince(start);
        stepMs += ms;
        worstMs = std::max(worstMs, ms);

        start = Clock::now();
        reads.run();
        draw(goods);
        boundMs += millisecondsSince(start);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.SetLabel(againstBound(state, figure, stepMs / runs, "bound", boundMs / runs, kTargetRatio) + "; " +
                   againstLimit(state, "worst", worstMs, kBudgetMs, "ms"));
}

// The event loop turned until the reads under way have landed, then the page drawn with them.
void drawUntilLanded(GoodsPage& goods, ProductsView& page) {
    goods.reads.waitIdle();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(page.grab().width());
}

// The goods page built at the window's size and drawn, then `then` with it.
template <class Then>
void openPage(GoodsPage& goods, Then then) {
    ProductsView page(goods.registry);
    page.resize(1100, 760);
    then(page);
}

void BM_ProductsPageOpen(benchmark::State& state) {
    // The first page of a run loads the fonts and the style's pieces once for the whole program.
    openPage(GoodsPage::instance(), [](ProductsView& page) { benchmark::DoNotOptimize(page.grab().width()); });
    whileTheLoadIsUnderWay(
        state, "open",
        [](GoodsPage& goods) { openPage(goods, [&](ProductsView& page) { drawUntilLanded(goods, page); }); },
        [](GoodsPage& goods) {
            openPage(goods, [](ProductsView& page) { benchmark::DoNotOptimize(page.grab().width()); });
        });
}
BENCHMARK(BM_ProductsPageOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ProductsPageToArchive(benchmark::State& state) {
    GoodsPage& goods = GoodsPage::instance();
    ProductsView page(goods.registry);
    page.resize(1100, 760);
    benchmark::DoNotOptimize(page.grab().width());
    auto* toArchive = page.findChild<QPushButton*>(QStringLiteral("archiveSegment"));
    auto* toActive = page.findChild<QPushButton*>(QStringLiteral("activeSegment"));
    const auto back = [&] {
        state.PauseTiming();
        toActive->click();
        state.ResumeTiming();
    };
    whileTheLoadIsUnderWay(
        state, "to archive",
        [&](GoodsPage& landed) {
            toArchive->click();
            drawUntilLanded(landed, page);
            back();
        },
        [&](GoodsPage&) {
            toArchive->click();
            benchmark::DoNotOptimize(page.grab().width());
            back();
        });
}
BENCHMARK(BM_ProductsPageToArchive)->Unit(benchmark::kMillisecond)->Iterations(20);

// A first letter typed reads the first page of both listings for it; the bound is those two
// reads through the repository alone, interleaved with the step.
void BM_ProductsPageSearchLetter(benchmark::State& state) {
    GoodsPage& page = GoodsPage::instance();
    ProductsRepository& products = page.shop.repository().products();
    constexpr int first = InventoryViewModel::firstPageSize;
    double stepMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        page.inventory.setSearch("м");
        page.reads.waitIdle();
        page.model.show(ProductRights{true, true, true}, false, page.inventory.firstPage(false),
                        page.inventory.pagesOf(false));
        benchmark::DoNotOptimize(page.model.rowCount());
        stepMs += millisecondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(products.listProductsPage(false, "м", 0, first).products.size());
        benchmark::DoNotOptimize(products.listProductsPage(true, "м", 0, first).products.size());
        boundMs += millisecondsSince(start);
        state.PauseTiming();
        page.inventory.setSearch("");
        page.reads.waitIdle();
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["step_ms"] = stepMs / runs;
    state.counters["bound_ms"] = boundMs / runs;
    state.counters["ratio"] = stepMs / boundMs;
    state.counters["within_100ms"] = stepMs / runs < kBudgetMs ? 1 : 0;
}
BENCHMARK(BM_ProductsPageSearchLetter)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) { return kavro::bench::runWithApplication(argc, argv); }
