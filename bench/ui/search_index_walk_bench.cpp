// The real program on a large shop whose search index has to be built inside it (the first start
// of this version, a restore, a deleted cache), as a user goes through it, each run in a fresh
// process started for it:
// - start-up to the login screen and the login;
// - while the index is built: opening "Касса" and typing a search into it, opening "Товары" and
//   typing one there, opening "Новый складской документ" on "Склад" and typing in it;
// - after the build: 50 product saves in a row through the goods view model, each waited for
//   until the goods' reload is in, as the product dialog and the goods page make them (each told on
//   the standard error as it is in).
// Printed per phase: the longest gap between two turns of the UI thread's event loop (target
// 100 ms); for the whole run the peak resident memory (target 150 MB), what stays once the build
// is over, the build's length and the saves' longest and median wait.
//
// The shop: 3·10^5 products with Russian names, barcodes and SKUs and 10^6 sale lines ("shop B",
// KAVRO_WALK_PRODUCTS=100000 for "shop A"), seeded once and kept in the system's temporary
// folder, a folder per size. Each run deletes the cache, so the index is built again.
// KAVRO_WALK_STALL_DUMP=<file> also writes there the UI thread's stack during every long gap.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "child_process.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "product_edits.h"
#include "seeded_database.h"
#include "ui/core/registry/service_registry.h"
#include "ui/kavro_app.h"
#include "ui/main.h"
#include "ui/no_printing.h"
#include "ui/program_run.h"
#include "ui/view_models/inventory_view_model.h"

namespace kavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMemoryTargetMb = 150.0;

int productCount() {
    const char* text = std::getenv("KAVRO_WALK_PRODUCTS");
    const int count = text ? std::atoi(text) : 0;
    return count >= 1000 ? count : 300'000;
}

double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::string(field).size(), nullptr) / 1024.0;
    }
    return 0;
}

// What SQLite holds for every connection of the process (page caches, statements, the index
// build's buffers), now or at its highest so far.
double sqliteMb(bool highest) {
    sqlite3_int64 now = 0;
    sqlite3_int64 top = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &top, 0);
    return static_cast<double>(highest ? top : now) / (1024.0 * 1024.0);
}

int walk(const std::string& folder) {
    int argc = 1;
    char name[] = "kavro_ui_search_index_walk_bench";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::filesystem::remove_all(std::filesystem::path(folder) / "Kavro" / "cache");

    ShopFolder directories(folder);
    NoPrinting printing;
    NoUrls urls;
    const PlatformServices platform{&directories, &printing, &urls};
    std::map<std::string, double> figures;
    EventLoopMeter meter;
    const Clock::time_point started = Clock::now();
    std::unique_ptr<QWidget> window;
    KavroApp& app = startShown(platform, window);
    ProductsRepository& products = app.registry().get<KavroRepository>().products();
    InventoryViewModel& inventory = app.registry().get<InventoryViewModel>();
    // The login screen is what start-up ends on; the first loads go on behind it.
    auto* pin = find<QLineEdit>(window.get(), "pinField");
    type(pin, QStringLiteral("9274"));
    click(window.get(), "loginButton");
    figures["start_and_login_stall_ms"] = meter.phase();
    figures["login_shown_ms"] = msSince(started);

    const Clock::time_point building = Clock::now();
    click(window.get(), "nav_pos");
    type(find<QLineEdit>(window.get(), "posSearchField"), QStringLiteral("молоко"));
    wait(500);
    figures["till_stall_ms"] = meter.phase();
    figures["build_running_after_till"] = products.searchIndexProgress() ? 1 : 0;

    click(window.get(), "nav_products");
    type(find<QLineEdit>(window.get(), "productSearchField"), QStringLiteral("хлеб"));
    wait(500);
    figures["goods_page_stall_ms"] = meter.phase();
    figures["build_running_after_goods"] = products.searchIndexProgress() ? 1 : 0;

    click(window.get(), "nav_documents");
    click(window.get(), "newDocumentButton");
    auto* dialog = find<QDialog>(window.get(), "documentDialog");
    type(find<QLineEdit>(dialog, "documentProductSearch"), QStringLiteral("сыр"));
    wait(500);
    dialog->reject();
    wait(200);
    figures["document_dialog_stall_ms"] = meter.phase();
    figures["build_running_after_dialog"] = products.searchIndexProgress() ? 1 : 0;

    while (products.searchIndexProgress()) wait(50);
    figures["build_ms"] = msSince(building);
    figures["waiting_for_build_stall_ms"] = meter.phase();
    figures["peak_during_build_mb"] = statusMb("VmHWM:");
    figures["sqlite_peak_during_build_mb"] = sqliteMb(true);
    wait(2000);
    figures["after_build_mb"] = statusMb("VmRSS:");

    // The saves after a build: a rename of random goods in turn, each until its reload is in.
    std::vector<double> saves;
    int buildsDuringSaves = 0;
    const std::vector<Product> listed = *inventory.products();
    for (int i = 0; i < 50; ++i) {
        const Product& product = listed.at(static_cast<std::size_t>(i * 3 % static_cast<int>(listed.size())));
        ProductInput input = editOf(product);
        input.name += " " + std::to_string(i);
        // Until the goods' own reload is in; the reports' reloads that a write also asks for
        // queue on the same worker and are not the save's.
        bool reloaded = false;
        const QMetaObject::Connection connection =
            QObject::connect(&inventory, &InventoryViewModel::changed, [&] { reloaded = true; });
        const Clock::time_point at = Clock::now();
        inventory.saveProduct(input);
        bool rebuilt = false;
        while (!reloaded) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            rebuilt = rebuilt || products.searchIndexProgress().has_value();
        }
        QObject::disconnect(connection);
        saves.push_back(msSince(at));
        if (rebuilt) ++buildsDuringSaves;
        std::fprintf(stderr, "save %d: %.0f ms, the longest gap so far %.0f ms%s\n", i + 1, saves.back(),
                     meter.longestSoFar(), rebuilt ? ", the index was built meanwhile" : "");
        wait(20);
    }
    figures["saves_stall_ms"] = meter.phase();
    figures["saves_waiting_for_a_build"] = buildsDuringSaves;
    std::sort(saves.begin(), saves.end());
    figures["save_median_ms"] = saves[saves.size() / 2];
    figures["save_max_ms"] = saves.back();
    figures["peak_mb"] = statusMb("VmHWM:");
    figures["sqlite_peak_mb"] = sqliteMb(true);
    figures["sqlite_end_mb"] = sqliteMb(false);
    figures["end_mb"] = statusMb("VmRSS:");
    for (const auto& [key, value] : figures) std::printf("%s %f\n", key.c_str(), value);
    window.reset();
    return 0;
}

int measure(int runs) {
    const int products = productCount();
    SeedSize size = largestShop();
    size.products = products;
    size.receiptsPerProduct = 1'000'000.0 / 3.0 / products;
    const std::filesystem::path shop = keptSeededShop(size, kMillionSaleLinesMake);
    std::map<std::string, std::vector<double>> all;
    for (int run = 0; run < runs; ++run) {
        for (const auto& [key, value] : runChild({"kavro_ui_search_index_walk_bench", "--walk", shop.string()})) {
            all[key].push_back(value);
        }
    }
    std::printf("%d products, %d runs: min / median / max\n", products, runs);
    const bool met = printRuns(all, {{"stall_ms", kStallTargetMs, "100 ms"}, {"peak", kMemoryTargetMb, "150 MB"}});
    std::printf("within_targets %d\n", met ? 1 : 0);
    return 0;
}

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) {
    return kavro::bench::runsMain(argc, argv, "--walk", 3, kavro::bench::walk, kavro::bench::measure);
}
