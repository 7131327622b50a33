// The goods page's listing at the model level in a shop of 100 000 products: opening the page
// (the table model filled from what the inventory view model holds), typing a first search
// letter (InventoryViewModel::setSearch and the model refilled) and switching to the archive.
// Each is set against the least work that gives the same rows, interleaved with it, and
// against 100 ms.

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "seeded_database.h"
#include "ui/features/products/product_table_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"

namespace kavro::bench {
namespace {

constexpr double kBudgetMs = 100.0;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct GoodsPage {
    static GoodsPage& instance() {
        static GoodsPage page;
        return page;
    }

    void show(bool archived) {
        InventoryViewModel& inventory = this->inventory;
        model.show(ProductRights{true, true, true}, archived, inventory.firstPage(archived),
                   inventory.pagesOf(archived));
    }

    SeededDatabase& shop = SeededDatabase::shared({.products = 100'000});
    BackgroundReads reads{shop.database()};
    InventoryViewModel inventory{shop.repository(), reads};
    ProductTableModel model;

private:
    GoodsPage() { inventory.load(); }
};

void report(benchmark::State& state, double stepMs, double boundMs) {
    state.counters["step_ms"] = stepMs;
    state.counters["bound_ms"] = boundMs;
    state.counters["ratio"] = stepMs / boundMs;
    state.counters["within_100ms"] = stepMs < kBudgetMs ? 1 : 0;
}

// Opening the page or switching to the archive reads nothing: the view model holds the first
// page of each listing. The least work that gives the table its rows is taking a copy of them.
void showHeldPage(benchmark::State& state, bool archived) {
    GoodsPage& page = GoodsPage::instance();
    page.inventory.setSearch("");
    double stepMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        page.show(archived);
        benchmark::DoNotOptimize(page.model.rowCount());
        stepMs += millisecondsSince(start);
        start = Clock::now();
        ProductPage copy = page.inventory.firstPage(archived);
        benchmark::DoNotOptimize(copy.products.data());
        boundMs += millisecondsSince(start);
    }
    const auto runs = static_cast<double>(state.iterations());
    report(state, stepMs / runs, boundMs / runs);
}

void BM_ProductsPageOpen(benchmark::State& state) { showHeldPage(state, false); }
BENCHMARK(BM_ProductsPageOpen)->Unit(benchmark::kMillisecond);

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
        page.show(false);
        benchmark::DoNotOptimize(page.model.rowCount());
        stepMs += millisecondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(products.listProductsPage(false, "м", 0, first).products.size());
        benchmark::DoNotOptimize(products.listProductsPage(true, "м", 0, first).products.size());
        boundMs += millisecondsSince(start);
        state.PauseTiming();
        page.inventory.setSearch("");
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    report(state, stepMs / runs, boundMs / runs);
}
BENCHMARK(BM_ProductsPageSearchLetter)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductsPageToArchive(benchmark::State& state) { showHeldPage(state, true); }
BENCHMARK(BM_ProductsPageToArchive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
