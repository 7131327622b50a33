// Product saves in a row on a big shop's file, as the goods page makes them, each on the writing
// connection: the longest save, the median and how many took over 100 ms, and how many times the
// write-ahead log was copied into the file meanwhile. A save that brings the log past a thousand
// pages used to make that copy itself, holding the window while it ran; it now runs on a thread of
// its own. `--sqlite-checkpoints` measures SQLite's own way for comparison.
//
// The shop is the reports shop (KAVRO_BENCH_REPORT_PRODUCTS=300000 is shop B), copied to a folder
// of its own for the run, so the kept one is not changed. KAVRO_SAVES sets the saves (600).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/services/database/database_service.h"
#include "product_edits.h"
#include "reports_shop.h"
#include "support/temp_dir.h"

namespace kavro::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int run(bool sqliteCheckpoints) {
    const char* text = std::getenv("KAVRO_SAVES");
    const int saves = text ? std::max(1, std::atoi(text)) : 600;
    ReportsShop& shop = ReportsShop::shared();
    const int products = shop.products();
    shop.release();
    test::TempDir copy;
    fs::create_directories(copy.path() / "Kavro");
    // A shop seeded by this very run has no search index yet: the saves then wait for its build.
    for (const char* name : {"kavro.db", "cache"}) {
        const fs::path from = shop.folder() / "Kavro" / name;
        if (fs::exists(from)) fs::copy(from, copy.path() / "Kavro" / name, fs::copy_options::recursive);
    }

    auto database = DatabaseService::open(copy.path().string());
    // SQLite's own checkpoint after a commit, for comparison.
    if (sqliteCheckpoints) database->db().exec("PRAGMA wal_autocheckpoint = 1000");
    KavroRepository repository(*database);
    ProductsRepository& catalogue = repository.products();
    catalogue.waitForSearchIndex();
    const std::vector<Product> listed = catalogue.listProductsPage(false, "", 0, 200).products;

    std::vector<double> times;
    for (int i = 0; i < saves; ++i) {
        ProductInput input = editOf(listed.at(static_cast<std::size_t>(i) % listed.size()));
        input.name += " " + std::to_string(i);
        const Clock::time_point at = Clock::now();
        catalogue.saveProduct(input);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
    }
    const int checkpoints = database->backgroundCheckpoints();
    const std::size_t longest = static_cast<std::size_t>(std::max_element(times.begin(), times.end()) - times.begin());
    std::printf("first_save_ms %.1f\nlongest_save_number %zu\n", times.front(), longest + 1);
    std::sort(times.begin(), times.end());
    const auto over = std::count_if(times.begin(), times.end(), [](double ms) { return ms > 100.0; });
    std::printf("%d products, %d saves, %s\n", products, saves,
                sqliteCheckpoints ? "SQLite's checkpoints on the saving thread" : "checkpoints on their own thread");
    std::printf("save_median_ms %.1f\nsave_p99_ms %.1f\nsave_max_ms %.1f  (target <= 100 ms, %s)\n",
                times[times.size() / 2], times[times.size() * 99 / 100], times.back(),
                times.back() <= 100.0 ? "met" : "NOT met");
    std::printf("saves_over_100_ms %ld\nbackground_checkpoints %d\n", static_cast<long>(over), checkpoints);
    return 0;
}

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) {
    const bool sqliteCheckpoints = argc > 1 && std::strcmp(argv[1], "--sqlite-checkpoints") == 0;
    return kavro::bench::run(sqliteCheckpoints);
}
