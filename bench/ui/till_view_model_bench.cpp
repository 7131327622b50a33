// The till at the view-model level in a shop of 100 000 products: a scanned barcode's Enter until
// the cart holds the line (PosViewModel::addByBarcode), against the bare barcode lookup; and the
// goods grid going back to all goods after a line was added (ProductGridModel::setSearch with the
// empty text, which the till does after every line), against reading that first page in the
// catalogue's order and its count in raw SQL. Both are set against one frame (16 ms).

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/database_service.h"
#include "listing_order.h"
#include "seeded_database.h"
#include "ui/features/pos/product_grid_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"

namespace kavro::bench {
namespace {

constexpr double kFrameMs = 16.0;

// The seeded shop with the till's view models on it and barcodes of random goods in stock.
class Till {
public:
    static Till& instance() {
        static Till till;
        return till;
    }

    SqliteConnection& db() { return shop_.database().db(); }
    PosViewModel& pos() { return pos_; }
    BackgroundReads& reads() { return reads_; }
    const std::vector<std::string>& barcodes() const { return barcodes_; }

private:
    Till()
        : shop_(SeededDatabase::shared({.products = 100'000})),
          reads_(shop_.database()),
          inventory_(shop_.repository(), reads_),
          pos_(shop_.repository(), inventory_) {
        // As at start-up, the goods are loaded before the till is ever shown, and the catalogue's
        // search index is built once in the background, a one-off cost no refill of the grid pays.
        inventory_.load();
        reads_.waitIdle();
        shop_.repository().products().listProductsPage(false, "", 0, 1);
        shop_.repository().products().waitForSearchIndex();
        std::vector<SqlRow> rows =
            db().query("SELECT barcode FROM products WHERE archived = 0 AND stock >= 1 AND barcode <> ''");
        std::mt19937 random(20260310);
        std::shuffle(rows.begin(), rows.end(), random);
        for (std::size_t i = 0; i < rows.size() && i < 2'000; ++i) barcodes_.push_back(rows[i]["barcode"].text());
    }

    int argc_ = 0;
    QCoreApplication application_{argc_, nullptr};
    SeededDatabase& shop_;
    BackgroundReads reads_;
    InventoryViewModel inventory_;
    PosViewModel pos_;
    std::vector<std::string> barcodes_;
};

// Steps the statement to its end, reading every column of every row as a record would.
void readAll(SqliteStatement& statement) {
    while (statement.step()) {
        for (int c = 0; c < statement.columnCount(); ++c) benchmark::DoNotOptimize(statement.column(c));
    }
    statement.reset();
}

void report(benchmark::State& state, double operationMs, double boundMs) {
    state.counters["op_ms"] = operationMs;
    state.counters["bound_ms"] = boundMs;
    state.counters["ratio"] = operationMs / boundMs;
    state.counters["within_frame"] = operationMs < kFrameMs ? 1 : 0;
}

void BM_ScanToCart(benchmark::State& state) {
    Till& till = Till::instance();
    SqliteStatement lookup =
        till.db().prepare("SELECT * FROM products WHERE barcode = ? AND archived = 0 ORDER BY id LIMIT 1");
    const std::vector<std::string>& codes = till.barcodes();
    double scanMs = 0;
    double boundMs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& code = codes[next++ % codes.size()];
        // Interleaved: the bare lookup of the same code, reading every column of the row.
        const auto boundStart = Clock::now();
        lookup.bindAll({code});
        readAll(lookup);
        boundMs += millisecondsSince(boundStart);

        const auto scanStart = Clock::now();
        till.pos().addByBarcode(code);
        scanMs += millisecondsSince(scanStart);
        if (till.pos().cart().size() >= 20) till.pos().clear();
    }
    const auto n = static_cast<double>(state.iterations());
    report(state, scanMs / n, boundMs / n);
}
BENCHMARK(BM_ScanToCart)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_GridBackToAllGoods(benchmark::State& state) {
    Till& till = Till::instance();
    ProductGridModel grid([&](const std::string& text, QObject* receiver, PageRead read) {
        till.pos().searchPage(text, receiver, std::move(read));
    });
    // The least work giving the grid's rows and total: the first page in the catalogue's order and
    // the count the index keeps, in one snapshot, not a sort of every name.
    grid.setSearch({});
    till.reads().waitIdle();
    ListingBound bound = ListingBound::inOrder(till.db(), false, ProductGridModel::pageSize);
    double refillMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        const auto boundStart = Clock::now();
        benchmark::DoNotOptimize(bound.run());
        boundMs += millisecondsSince(boundStart);

        const auto refillStart = Clock::now();
        grid.setSearch({});
        till.reads().waitIdle();
        refillMs += millisecondsSince(refillStart);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["rows"] = grid.rowCount();
    state.counters["total"] = static_cast<double>(grid.total());
    state.SetLabel(againstBound(state, "refill", refillMs / n, "bound", boundMs / n, 1.3) + "; " +
                   againstLimit(state, "refill", refillMs / n, kFrameMs, "ms"));
}
BENCHMARK(BM_GridBackToAllGoods)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kavro::bench
