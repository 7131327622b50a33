// Product search as the screens ask for it: the first page (50 products) of the listing, with the
// number of products the whole listing holds, over a shop of 100 000 and of 300 000 products.
//
// - BM_FirstPageAfterStart: a fresh process opens the database and asks for the first page of one
//   search, the first thing it does; then it types a session of searches and pages through them.
//   Figures: that first page against a frame (16 ms), and the process's peak memory above what it
//   held before opening the database, against 64 MB.
// - BM_Page: the page of a search in a running program, against a frame, interleaved with its raw
//   statements (the index's lookups and the rows' reads, prepared once, in one read transaction,
//   each row read into a plain struct), within 1.3 times them.
// - BM_SearchIndexBuild: building the index file from nothing, which happens once per database
//   file (the first start of this version, a restore), not at every start.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bound_report.h"
#include "child_process.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/product_search_index.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/database_service.h"
#include "listing_order.h"
#include "seeded_database.h"

namespace kavro::bench {
namespace {

constexpr std::int64_t kPage = 50;
constexpr double kFrameMs = 16.0;
constexpr double kMemoryLimitMb = 64.0;

struct Typed {
    const char* label;
    const char* text;
    bool archived = false;
};

// An empty field, a word typed letter by letter, a common ending, two runs with a wildcard, a
// barcode's digits, the archive, a text nothing holds and a lone "_" (every text matches it, and
// nothing can be looked up for it: its count reads the whole index).
const std::vector<Typed> kSearches = {
    {"empty", ""},        {"m", "м"},          {"mo", "мо"},          {"mol", "мол"},         {"molo", "моло"},
    {"moloko", "молоко"}, {"nyi", "ный"},      {"bread%g", "хлеб%г"}, {"barcode", "4610097"}, {"archive", "", true},
    {"nothing", "ъъъ"},   {"underscore", "_"},
};

SeedSize shopOf(int products) { return {.products = products, .batchesPerProduct = 0.5, .receiptsPerProduct = 0.1}; }

double residentMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::string(field).size(), nullptr) / 1024.0;
    }
    return 0;
}

// ---- the fresh process ----

int firstSearchChild(const std::string& folder, bool archived, const std::string& text) {
    const double baselineMb = residentMb("VmRSS:");
    std::unique_ptr<DatabaseService> database = openScratchDatabase(folder);
    KavroRepository repository(*database);
    ProductsRepository& products = repository.products();

    const auto start = Clock::now();
    const ProductPage first = products.listProductsPage(archived, text, 0, kPage);
    const double firstMs = millisecondsSince(start);

    // A session: every search typed, the first pages of each, the archive.
    for (const Typed& typed : kSearches) {
        for (std::int64_t page = 0; page < 5; ++page) {
            benchmark::DoNotOptimize(products.listProductsPage(typed.archived, typed.text, page * kPage, kPage));
        }
    }
    std::printf("first_page_ms %f\nrows %zu\ntotal %lld\npeak_mb %f\n", firstMs, first.products.size(),
                static_cast<long long>(first.total), residentMb("VmHWM:") - baselineMb);
    return 0;
}

// The shop with its index already built, as a program that ran before finds it.
SeededDatabase& shopWithIndex(int products) {
    SeededDatabase& shop = SeededDatabase::shared(shopOf(products));
    shop.open();
    shop.repository().products().listProductsPage(false, "", 0, 1);
    shop.repository().products().waitForSearchIndex();
    return shop;
}

void firstPageAfterStart(benchmark::State& state, int products, Typed typed) {
    SeededDatabase& shop = shopWithIndex(products);
    // The fresh process is the only program on the data folder, as at a real start.
    shop.close();
    double firstMs = 0;
    double peakMb = 0;
    double total = 0;
    for (auto _ : state) {
        const std::map<std::string, double> figures =
            runChild({"kavro_product_search_bench", "--first-search", shop.folder().string(),
                      typed.archived ? "1" : "0", typed.text});
        const double ms = figures.at("first_page_ms");
        firstMs += ms;
        peakMb = std::max(peakMb, figures.at("peak_mb"));
        total = figures.at("total");
        state.SetIterationTime(ms / 1e3);
    }
    shop.open();
    state.counters["total"] = total;
    state.SetLabel(
        std::string("«") + typed.text +
        "»: " + againstLimit(state, "first_page", firstMs / static_cast<double>(state.iterations()), kFrameMs, "ms") +
        "; " + againstLimit(state, "memory", peakMb, kMemoryLimitMb, "MB"));
}

// ---- a running program ----

// The least work a page of the search costs: the index's look-ups of the page's entries and of the
// listing's count, and the entries joined to their products, read into plain structs in one read
// transaction on statements prepared once.
ListingBound rawPage(SqliteConnection& db, const Typed& typed) {
    const ProductSearchIndex::Search search = ProductSearchIndex::searchFor(db, typed.text);
    const std::int64_t low = typed.archived ? std::int64_t{1} << 61 : 0;
    const std::int64_t high = low + (std::int64_t{1} << 61);
    const std::string like = " AND (ulike_folded(?5, name) OR ulike_folded(?5, barcode) OR ulike_folded(?5, sku))";
    const std::string match = ProductSearchIndex::matchOf(search);
    const bool exact = ProductSearchIndex::proposesOnlyMatches(search);
    const std::string joined = " FROM product_search.entries e JOIN main.products p ON p.id = e.pid WHERE ";
    std::string rows;
    std::string count;
    if (search.runs.empty() && search.anyCharacters == 0) {
        rows = joined + "e.rank > ?1 AND e.rank < ?2 ORDER BY e.rank LIMIT ?3 OFFSET ?4";
        count = "SELECT products FROM product_search.gram_counts WHERE gram = '' AND archived = ?7";
    } else {
        const std::string where =
            search.runs.empty() ? " FROM product_search.grams WHERE rowid > ?1 AND rowid < ?2" + like
                                : " FROM product_search.grams WHERE grams MATCH ?6 AND rowid > ?1 AND rowid < ?2" +
                                      (exact ? std::string() : like);
        rows = joined + "e.rank IN (SELECT rowid" + where + " ORDER BY rowid LIMIT ?3 OFFSET ?4) ORDER BY e.rank";
        if (search.runs.empty()) {
            count = "SELECT SUM(products) FROM product_search.longest_counts WHERE archived = ?7 AND longest >= ?9";
        } else if (exact) {
            count = "SELECT products FROM product_search.gram_counts WHERE gram = ?8 AND archived = ?7";
        } else {
            count = "SELECT count(*)" + where;
        }
    }
    return ListingBound(
        db, rows, count,
        {low, high, kPage, 0, search.pattern, match, typed.archived ? 1 : 0,
         search.runs.empty() ? "" : search.runs.front(), static_cast<std::int64_t>(search.anyCharacters)},
        0, kPage);
}

void pageInARunningProgram(benchmark::State& state, int products, Typed typed) {
    SeededDatabase& shop = shopWithIndex(products);
    ProductsRepository& repository = shop.repository().products();
    ListingBound raw = rawPage(shop.database().db(), typed);
    double pageMs = 0;
    double rawMs = 0;
    ProductPage page;
    for (auto _ : state) {
        const auto rawStart = Clock::now();
        benchmark::DoNotOptimize(raw.run());
        rawMs += millisecondsSince(rawStart);

        const auto start = Clock::now();
        page = repository.listProductsPage(typed.archived, typed.text, 0, kPage);
        const double ms = millisecondsSince(start);
        pageMs += ms;
        state.SetIterationTime(ms / 1e3);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["total"] = static_cast<double>(page.total);
    state.SetLabel(std::string("«") + typed.text + "»: " + againstLimit(state, "page", pageMs / runs, kFrameMs, "ms") +
                   "; " + againstBound(state, "page", pageMs / runs, "raw_sql", rawMs / runs, 1.3));
}

void searchIndexBuild(benchmark::State& state, int products) {
    SeededDatabase& shop = shopWithIndex(products);
    const std::shared_ptr<ProductSearchIndex> index = ProductSearchIndex::of(shop.database());
    for (auto _ : state) index->rebuild();
    state.counters["products"] = products;
    for (const char* suffix : {"", "-wal"}) {
        std::error_code missing;
        const std::uintmax_t size = std::filesystem::file_size(index->path() + suffix, missing);
        state.counters[std::string("file") + suffix + "_mb"] = missing ? 0 : static_cast<double>(size) / 1e6;
    }
}

void registerAll() {
    for (const int products : {100'000, 300'000}) {
        const std::string size = std::to_string(products / 1000) + "k";
        benchmark::RegisterBenchmark(("BM_SearchIndexBuild/" + size).c_str(), searchIndexBuild, products)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        for (const Typed& typed : kSearches) {
            benchmark::RegisterBenchmark(("BM_FirstPageAfterStart/" + size + "/" + typed.label).c_str(),
                                         firstPageAfterStart, products, typed)
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        for (const Typed& typed : kSearches) {
            benchmark::RegisterBenchmark(("BM_Page/" + size + "/" + typed.label).c_str(), pageInARunningProgram,
                                         products, typed)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--first-search") {
        return kavro::bench::firstSearchChild(argv[2], std::string(argv[3]) == "1", argv[4]);
    }
    kavro::bench::registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
