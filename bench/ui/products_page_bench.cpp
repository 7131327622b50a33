// The goods page's listing at the model level in a shop of 100 000 products: opening the page
// (the table model filled from what the inventory view model holds), typing a first search
// letter (InventoryViewModel::setSearch and the model refilled) and switching to the archive.
// Each is set against the repository query alone that the step needs, and against 100 ms.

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
                   [&inventory, archived](std::int64_t offset, int limit) {
                       return inventory.productsPage(archived, offset, limit);
                   });
    }

    SeededDatabase& shop = SeededDatabase::shared({.products = 100'000});
    BackgroundReads reads{shop.database()};
    InventoryViewModel inventory{shop.repository(), reads};
    ProductTableModel model;

private:
    GoodsPage() { inventory.load(); }
};

// What the repository alone reads for a step: a first page of each listing the step needs.
double repositoryMs(const std::string& search, bool both, int runs = 3) {
    ProductsRepository& products = GoodsPage::instance().shop.repository().products();
    constexpr int page = InventoryViewModel::firstPageSize;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        benchmark::DoNotOptimize(products.listProductsPage(false, search, 0, page).products.size());
        if (both) benchmark::DoNotOptimize(products.listProductsPage(true, search, 0, page).products.size());
    }
    return millisecondsSince(start) / runs;
}

void report(benchmark::State& state, double stepMs, double boundMs) {
    state.counters["step_ms"] = stepMs;
    state.counters["repository_ms"] = boundMs;
    state.counters["ratio"] = stepMs / boundMs;
    state.counters["within_100ms"] = stepMs < kBudgetMs ? 1 : 0;
}

void BM_ProductsPageOpen(benchmark::State& state) {
    GoodsPage& page = GoodsPage::instance();
    page.inventory.setSearch("");
    const auto start = Clock::now();
    for (auto _ : state) {
        page.show(false);
        benchmark::DoNotOptimize(page.model.rowCount());
    }
    report(state, millisecondsSince(start) / static_cast<double>(state.iterations()), repositoryMs("", false));
}
BENCHMARK(BM_ProductsPageOpen)->Unit(benchmark::kMillisecond);

void BM_ProductsPageSearchLetter(benchmark::State& state) {
    GoodsPage& page = GoodsPage::instance();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        page.inventory.setSearch("м");
        page.show(false);
        benchmark::DoNotOptimize(page.model.rowCount());
        total += millisecondsSince(start);
        state.PauseTiming();
        page.inventory.setSearch("");
        state.ResumeTiming();
    }
    const double elapsed = total / static_cast<double>(state.iterations());
    report(state, elapsed, repositoryMs("м", true));
}
BENCHMARK(BM_ProductsPageSearchLetter)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductsPageToArchive(benchmark::State& state) {
    GoodsPage& page = GoodsPage::instance();
    page.inventory.setSearch("");
    const auto start = Clock::now();
    for (auto _ : state) {
        page.show(true);
        benchmark::DoNotOptimize(page.model.rowCount());
    }
    report(state, millisecondsSince(start) / static_cast<double>(state.iterations()), repositoryMs("", false));
}
BENCHMARK(BM_ProductsPageToArchive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
