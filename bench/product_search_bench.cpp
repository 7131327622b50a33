// Product search as the cashier types: every keystroke runs KavroRepository::listProducts with the
// text typed so far over a shop of 100 000 products. Each run is set against the raw SQL query the
// search runs, stepped to the end in the same process without building records (the lower bound).

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/product_search_index.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database_service.h"
#include "bound_report.h"
#include "seeded_database.h"

namespace kavro::bench {
namespace {

constexpr int kShopProducts = 100'000;
constexpr double kFrameMs = 16.0;
// The records built beyond the raw statement's stepping.
constexpr double kRatioTarget = 1.5;

// The statements listProducts runs: with the trigram prefilter when the text has a run of three
// characters, otherwise over every product, and over every product for an empty field.
const char* const kColumns =
    "SELECT products.id, products.name, products.barcode, products.sku, category, unit, price_minor, cost_minor, "
    "stock, min_stock, archived, wholesale_price_minor, min_price_minor, max_stock, manufacturer, country, "
    "storage_place";
const char* const kMatches =
    " AND (ulike(?2, products.name) OR ulike(?2, COALESCE(products.barcode, '')) "
    "OR ulike(?2, COALESCE(products.sku, ''))) ORDER BY ufold(products.name), products.id";
const char* const kIndexed =
    " FROM temp.product_search JOIN products ON products.id = product_search.rowid "
    "WHERE product_search MATCH ?3 AND products.archived = ?1";
const char* const kScanned = " FROM products WHERE products.archived = ?1";
const char* const kAll = " FROM products WHERE products.archived = ?1 ORDER BY ufold(products.name), products.id";

// The first n characters (not bytes) of UTF-8 text.
std::string utf8Prefix(const std::string& text, long characters) {
    std::size_t end = 0;
    for (long seen = 0; end < text.size() && seen < characters; ++seen) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

// The raw statement the search runs, prepared once, stepped to the end without building records.
class RawSearch {
public:
    RawSearch(SqliteConnection& db, const std::string& typed) : params_{0} {
        const std::string pattern = "%" + typed + "%";
        const std::optional<std::string> prefilter = ProductSearchIndex::prefilterFor(db, pattern);
        std::string sql = kColumns;
        if (typed.empty()) {
            sql += kAll;
        } else if (prefilter) {
            sql += std::string(kIndexed) + kMatches;
            params_ = {0, pattern, *prefilter};
        } else {
            sql += std::string(kScanned) + kMatches;
            params_ = {0, pattern};
        }
        statement_.emplace(db.prepare(sql));
    }
    std::int64_t operator()() {
        statement_->bindAll(params_);
        std::int64_t rows = 0;
        while (statement_->step()) ++rows;
        statement_->reset();
        return rows;
    }

private:
    std::vector<SqlValue> params_;
    std::optional<SqliteStatement> statement_;
};

void searchAsTyped(benchmark::State& state, const std::string& word) {
    SeededDatabase& shop = SeededDatabase::shared({.products = kShopProducts});
    KavroRepository& repo = shop.repository();
    const std::string typed = utf8Prefix(word, state.range(0));
    repo.products().listProducts(false, "чай");  // the first search of a session builds the index; see below
    RawSearch raw(shop.database().db(), typed);

    std::size_t found = 0;
    double searchMs = 0;
    double rawMs = 0;
    for (auto _ : state) {
        const auto rawStart = Clock::now();
        benchmark::DoNotOptimize(raw());
        rawMs += millisecondsSince(rawStart);

        const auto start = Clock::now();
        const std::vector<Product> products = repo.products().listProducts(false, typed);
        const double ms = millisecondsSince(start);
        searchMs += ms;
        state.SetIterationTime(ms / 1e3);
        found = products.size();
        benchmark::DoNotOptimize(products.data());
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["found"] = static_cast<double>(found);
    state.counters["within_frame"] = searchMs / runs < kFrameMs ? 1 : 0;
    reportAgainstBound(state, "search", searchMs / runs, "raw_sql", rawMs / runs, kRatioTarget, "«" + typed + "»");
}

// The first search with three letters in a run builds the connection's trigram index once.
void BM_ProductSearchIndexBuild(benchmark::State& state) {
    SeededDatabase& shop = SeededDatabase::shared({.products = kShopProducts});
    SqliteConnection& db = shop.database().db();
    for (auto _ : state) {
        state.PauseTiming();
        db.exec("DROP TABLE IF EXISTS temp.product_search_state");
        state.ResumeTiming();
        ProductSearchIndex::ensureCurrent(db);
    }
}
BENCHMARK(BM_ProductSearchIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// "молоко" letter by letter; 0 is the empty field, which lists every active product.
void BM_ProductSearchAsTyped(benchmark::State& state) { searchAsTyped(state, "молоко"); }
BENCHMARK(BM_ProductSearchAsTyped)->DenseRange(0, 6)->UseManualTime()->Unit(benchmark::kMillisecond);

// Other typical three-letter starts, and a barcode typed by hand digit by digit.
void BM_ProductSearchThreeLetters(benchmark::State& state, const char* word) { searchAsTyped(state, word); }
BENCHMARK_CAPTURE(BM_ProductSearchThreeLetters, bread, "хлеб")->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductSearchThreeLetters, cheese, "сыр")->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductSearchThreeLetters, tea, "чай")->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductSearchThreeLetters, barcode, "4610097720")->Arg(6)->Arg(10)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
