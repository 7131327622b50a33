// The window's thread through runs of writes in the real program, each run in a fresh process:
// the program started on a shop, logged in, its search index built; then product saves one after
// another through the goods' view model, as the product dialog makes them, each until the goods'
// reload is in; then sales one after another through the till's view model, a scanned barcode and
// the payment in cash, each until the goods' reload is in. Every write runs on the UI thread, as
// in the program, with the program's own background reads, search index and checkpoints beside it.
// Printed per run: the longest gap between two turns of the UI thread's event loop (target
// 100 ms), the longest write and the writes over 100 ms, and the largest size of the -wal file.
//
// Two shops: the small one of 3 000 products, seeded for the run, and the largest one (3·10^5
// products, 10^6 sale lines), seeded once and kept in the system's temporary folder (see
// keptSeededShop), each run on a copy of it. KAVRO_WRITES sets the saves and the sales of each run
// (1000); KAVRO_STALL_SHOPS=small or large runs that shop alone; the first argument, the runs per
// shop (1). KAVRO_WALK_STALL_DUMP=<file> writes there the UI thread's stack during every long gap.

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "child_process.h"
#include "core/money/money.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "product_edits.h"
#include "seeded_database.h"
#include "support/temp_dir.h"
#include "ui/core/registry/service_registry.h"
#include "ui/kavro_app.h"
#include "ui/main.h"
#include "ui/no_printing.h"
#include "ui/program_run.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kLongWriteMs = 100.0;

int writesPerRun() {
    const char* text = std::getenv("KAVRO_WRITES");
    return text ? std::max(1, std::atoi(text)) : 1000;
}

// The writes of one run and the log beside them.
class WriteFigures {
public:
    explicit WriteFigures(std::string log) : log_(std::move(log)) {}
    void wrote(double ms) {
        longest_ = std::max(longest_, ms);
        if (ms > kLongWriteMs) ++overLong_;
        std::error_code missing;
        const double mb = static_cast<double>(fs::file_size(log_, missing)) / 1e6;
        if (!missing) largestLog_ = std::max(largestLog_, mb);
    }
    void into(std::map<std::string, double>& figures, const std::string& run, double stall) const {
        figures[run + "_stall_ms"] = stall;
        figures[run + "_longest_write_ms"] = longest_;
        figures[run + "_writes_over_100_ms"] = overLong_;
        figures[run + "_log_largest_mb"] = largestLog_;
    }

private:
    std::string log_;
    double longest_ = 0;
    int overLong_ = 0;
    double largestLog_ = 0;
};

// Runs the write on the UI thread and then turns the event loop until the goods' view model has
// taken in the reload the write asked for, and 20 ms more, as a user's next click comes.
template <typename Write>
void writeAndWait(InventoryViewModel& inventory, WriteFigures& figures, Write&& write) {
    bool reloaded = false;
    const QMetaObject::Connection connection =
        QObject::connect(&inventory, &InventoryViewModel::changed, [&] { reloaded = true; });
    const Clock::time_point at = Clock::now();
    write();
    figures.wrote(msSince(at));
    while (!reloaded) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    wait(20);
}

int runIn(const std::string& folder) {
    int argc = 1;
    char name[] = "kavro_ui_write_stalls_bench";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ShopFolder directories(folder);
    NoPrinting printing;
    NoUrls urls;
    const PlatformServices platform{&directories, &printing, &urls};
    EventLoopMeter meter;
    std::unique_ptr<QWidget> window;
    KavroApp& app = startShown(platform, window);
    type(find<QLineEdit>(window.get(), "pinField"), QStringLiteral("9274"));
    click(window.get(), "loginButton");
    KavroRepository& repository = app.registry().get<KavroRepository>();
    InventoryViewModel& inventory = app.registry().get<InventoryViewModel>();
    PosViewModel& pos = app.registry().get<PosViewModel>();
    const SessionViewModel& session = app.registry().get<SessionViewModel>();
    // The first start on the shop builds its search index; the loads of the start settle.
    while (repository.products().searchIndexProgress()) wait(50);
    wait(2000);
    if (!session.employee()) throw std::runtime_error("the login failed");
    const Employee employee = *session.employee();
    if (!repository.shifts().openShiftIdFor(employee.id())) repository.shifts().openShift(employee.id());

    // What the runs write, drawn before them: random goods to rename, and goods in stock to sell,
    // each once.
    const int writes = writesPerRun();
    std::vector<Product> renamed;
    std::vector<std::string> sold;
    {
        const std::unique_ptr<DatabaseService> reader = repository.database().openReader();
        std::vector<SqlRow> rows = reader->db().query("SELECT * FROM products WHERE archived = 0");
        std::mt19937 random(20261218);
        std::shuffle(rows.begin(), rows.end(), random);
        for (const SqlRow& row : rows) {
            Product product = Product::fromMap(row);
            if (renamed.size() < static_cast<std::size_t>(writes)) {
                renamed.push_back(std::move(product));
            } else if (sold.size() < static_cast<std::size_t>(writes) && product.stock() >= 1 &&
                       !product.barcode().empty()) {
                sold.push_back(product.barcode());
            }
        }
    }
    std::map<std::string, double> figures;
    const std::string log = repository.database().path() + "-wal";
    figures["products"] = static_cast<double>(inventory.productCount());
    meter.phase();

    WriteFigures saves(log);
    for (std::size_t i = 0; i < renamed.size(); ++i) {
        ProductInput input = editOf(renamed[i]);
        input.name += " " + std::to_string(i);
        writeAndWait(inventory, saves, [&] { inventory.saveProduct(input); });
    }
    saves.into(figures, "saves", meter.phase());

    WriteFigures sales(log);
    for (const std::string& code : sold) {
        pos.addByBarcode(code);
        writeAndWait(inventory, sales, [&] { pos.checkout(pos.totalMoney(), Money::zero, Money::zero, "", employee); });
    }
    sales.into(figures, "sales", meter.phase());
    figures["sales"] = static_cast<double>(sold.size());
    for (const auto& [key, value] : figures) std::printf("%s %f\n", key.c_str(), value);
    window.reset();
    return 0;
}

// Each run in a process of its own, on a copy of the shop.
int measure(int runs) {
    const char* only = std::getenv("KAVRO_STALL_SHOPS");
    const auto wanted = [&](const char* shop) { return only == nullptr || std::strcmp(only, shop) == 0; };
    std::vector<std::pair<std::string, fs::path>> shops;
    std::unique_ptr<SeededDatabase> small;
    if (wanted("small")) {
        small = std::make_unique<SeededDatabase>(
            SeedSize{.products = 3000, .batchesPerProduct = 1.0, .receiptsPerProduct = 1.0});
        small->close();
        shops.emplace_back("small shop", small->folder());
    }
    if (wanted("large")) shops.emplace_back("largest shop", keptSeededShop(largestShop(), kMillionSaleLinesMake));
    bool met = true;
    for (const auto& [shop, kept] : shops) {
        std::map<std::string, std::vector<double>> all;
        for (int run = 0; run < runs; ++run) {
            const test::TempDir copy("kavro-bench");
            copyKeptShop(kept, copy.path());
            for (const auto& [key, value] : runChild({"kavro_ui_write_stalls_bench", "--run", copy.path().string()})) {
                all[key].push_back(value);
            }
        }
        std::printf("%s, %d writes of each kind, %d runs: min / median / max\n", shop.c_str(), writesPerRun(), runs);
        met = printRuns(all, {{"stall_ms", kStallTargetMs, "100 ms"}}) && met;
    }
    std::printf("within_targets %d\n", met ? 1 : 0);
    return 0;
}

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) {
    return kavro::bench::runsMain(argc, argv, "--run", 1, kavro::bench::runIn, kavro::bench::measure);
}
