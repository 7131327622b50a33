// The program's start as a user waits for it, measured from the process start: this program starts
// the real Kavro executable (offscreen) on a copy of a seeded shop, lets it log in with the default
// PIN, and reads the trace the program writes when KAVRO_STARTUP_TRACE asks for one (see
// StartupTrace): the longest gap between two turns of the UI thread's event loop (the first runs
// from the process start to the first turn), when the program's own code starts (once the
// libraries and the toolkit's application are loaded), the window's and the login screen's first
// paint, the login's time to the shell and the peak and final resident memory. Each figure is
// printed as min / median / max over the runs, against its target, with the machine's load.
//
// The shop is the reports shop (KAVRO_BENCH_REPORT_PRODUCTS=300000 is shop B, 100000 shop A). The
// cases: a normal start (its search index already built), a start after the cache was deleted,
// the first start after an upgrade (a schema-14 file made from the seeded one by undoing what
// migrations 15 and 16 change) and a start without any database. KAVRO_STARTUP_RUNS sets the runs per case
// (3); the names of cases given as arguments run only those (normal, cache, upgrade, empty). The
// last trace of each case is left in the working folder as startup-trace-<case>.txt.
//
// The seeded shop is opened as the program opens it, which upgrades it when the schema has moved
// on since it was seeded. On a machine where others use the seeded shops, copy the shop's folder
// into a folder of your own and point TMPDIR there, so that only the copy is touched:
//   mkdir -p /tmp/mine && cp -r /tmp/kavro-reports-bench-300000 /tmp/mine/
//   TMPDIR=/tmp/mine KAVRO_BENCH_REPORT_PRODUCTS=300000 build/bench/kavro_ui_startup_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/db/sqlite_connection.h"
#include "reports_shop.h"
#include "support/temp_dir.h"

extern char** environ;

namespace kavro::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPin = "9274";
constexpr double kGapTargetMs = 100;
constexpr double kRssTargetMb = 150;
constexpr auto kRunTimeout = std::chrono::minutes(10);

double msBetween(std::int64_t from, std::int64_t to) { return static_cast<double>(to - from) / 1e6; }

std::int64_t nanoseconds(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// What one run's trace says, its times counted from the process start.
struct Run {
    std::map<std::string, double> figures;
    std::vector<std::string> progress;
    std::string longestGapDuring;
    std::string peakRssDuring;
};

struct Trace {
    std::multimap<std::string, std::int64_t> marks;
    std::vector<std::pair<std::int64_t, std::string>> progress;  // when, what the progress page said
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;     // start, length
    std::map<std::string, std::int64_t> numbers;
    std::vector<std::pair<std::int64_t, std::int64_t>> rss;  // when, kB

    std::optional<std::int64_t> first(const std::string& name) const {
        const auto it = marks.find(name);
        return it == marks.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    }
};

Trace readTrace(const fs::path& file) {
    Trace trace;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "mark") {
            std::int64_t at = 0;
            std::string name;
            words >> at >> name;
            trace.marks.emplace(name, at);
            if (name == "progress") {
                std::string text;
                std::getline(words, text);
                trace.progress.emplace_back(at, text.empty() ? text : text.substr(1));
            }
        } else if (kind == "gap") {
            std::int64_t at = 0;
            std::int64_t length = 0;
            words >> at >> length;
            trace.gaps.emplace_back(at, length);
        } else if (kind == "rss") {
            std::int64_t at = 0;
            std::int64_t kb = 0;
            words >> at >> kb;
            trace.rss.emplace_back(at, kb);
        } else if (!kind.empty()) {
            std::int64_t value = 0;
            words >> value;
            trace.numbers[kind] = value;
        }
    }
    return trace;
}

// Starts the executable on the data folder with the trace asked for, waits for it to end by itself
// and returns the trace with the process start.
Run runOnce(const fs::path& executable, const fs::path& home, const fs::path& traceFile) {
    fs::remove(traceFile);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text(*variable);
        if (text.starts_with("HOME=") || text.starts_with("XDG_DATA_HOME=") || text.starts_with("QT_QPA_PLATFORM=") ||
            text.starts_with("KAVRO_STARTUP_TRACE"))
            continue;
        variables.push_back(text);
    }
    variables.push_back("HOME=" + home.string());
    variables.push_back("XDG_DATA_HOME=" + home.string());
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("KAVRO_STARTUP_TRACE=" + traceFile.string());
    variables.push_back(std::string("KAVRO_STARTUP_TRACE_PIN=") + kPin);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) variables.push_back("XDG_RUNTIME_DIR=" + home.string());
    std::vector<char*> envp;
    for (std::string& text : variables) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = executable.string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Qt's notes about the offscreen platform are not the figures.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const std::int64_t started = nanoseconds(Clock::now());
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);

    int status = 0;
    const Clock::time_point deadline = Clock::now() + kRunTimeout;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            throw std::runtime_error("the program did not end within ten minutes");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the program failed");

    const Trace trace = readTrace(traceFile);
    const auto at = [&](const char* name) {
        const std::optional<std::int64_t> time = trace.first(name);
        if (!time) throw std::runtime_error(std::string("the trace has no ") + name);
        return *time;
    };
    if (trace.first("failure_painted")) throw std::runtime_error("start-up showed the failure screen");
    const std::int64_t firstTurn = at("first_turn");
    const std::int64_t loginShown = at("login_painted");
    const std::int64_t clicked = at("login_clicked");
    const std::int64_t end = at("end");

    Run run;
    run.figures["program_started_ms"] = msBetween(started, at("trace_started"));
    run.figures["window_painted_ms"] = msBetween(started, at("window_painted"));
    run.figures["login_usable_ms"] = msBetween(started, loginShown);
    run.figures["login_to_shell_ms"] = msBetween(clicked, at("shell_painted"));
    // The first gap runs from the process start to the first turn of the loop.
    double startGap = msBetween(started, firstTurn);
    double loadsGap = 0;
    double loginGap = 0;
    double longest = startGap;
    std::int64_t longestAt = started;
    for (const auto& [from, length] : trace.gaps) {
        const double ms = static_cast<double>(length) / 1e6;
        double& phase = from < loginShown ? startGap : from < clicked ? loadsGap : loginGap;
        phase = std::max(phase, ms);
        if (ms > longest) {
            longest = ms;
            longestAt = from;
        }
    }
    run.figures["longest_gap_ms"] = longest;
    run.figures["gap_until_login_screen_ms"] = startGap;
    run.figures["gap_on_login_screen_ms"] = loadsGap;
    run.figures["gap_from_login_click_ms"] = loginGap;
    run.figures["peak_rss_mb"] = static_cast<double>(trace.numbers.at("rss_kb_peak")) / 1024.0;
    // Up to the login screen: the opening, an upgrade included (sampled, so within a few MB).
    std::int64_t openingKb = trace.numbers.at("rss_kb_at_login");
    for (const auto& [when, kb] : trace.rss) {
        if (when < loginShown) openingKb = std::max(openingKb, kb);
    }
    run.figures["rss_until_login_screen_mb"] = static_cast<double>(openingKb) / 1024.0;
    run.figures["rss_at_login_screen_mb"] = static_cast<double>(trace.numbers.at("rss_kb_at_login")) / 1024.0;
    run.figures["end_rss_mb"] = static_cast<double>(trace.numbers.at("rss_kb_end")) / 1024.0;
    run.figures["measured_s"] = msBetween(started, end) / 1e3;
    run.longestGapDuring = longestAt == started ? "the program's loading, before the loop's first turn" : "start-up";
    for (const auto& [when, text] : trace.progress) {
        if (when <= longestAt) run.longestGapDuring = "\"" + text + "\"";
        if (run.progress.empty() || run.progress.back() != text) run.progress.push_back(text);
    }
    if (longestAt >= loginShown) run.longestGapDuring = longestAt < clicked ? "the login screen" : "the login";
    const auto peak = std::max_element(trace.rss.begin(), trace.rss.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (peak != trace.rss.end()) {
        const std::int64_t when = peak->first;
        run.peakRssDuring = "start-up";
        for (const auto& [at, text] : trace.progress) {
            if (at <= when) run.peakRssDuring = "\"" + text + "\"";
        }
        if (when >= loginShown) run.peakRssDuring = when < clicked ? "the login screen" : "the login and the shell";
        char text[64];
        std::snprintf(text, sizeof text, " (%.1f s after the start)", msBetween(started, when) / 1e3);
        run.peakRssDuring += text;
    }
    return run;
}

// Copies a database as SQLite reads it, -wal included, into a new file.
void copyDatabase(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::remove(to);
    SqliteConnection source(from.string(), SqliteConnection::Mode::readOnly);
    SqliteConnection target(to.string());
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (backup == nullptr || sqlite3_backup_step(backup, -1) != SQLITE_DONE) {
        sqlite3_backup_finish(backup);
        throw std::runtime_error("cannot copy " + from.string());
    }
    sqlite3_backup_finish(backup);
}

// The file as a program of schema 14 left it: what migrations 15 and 16 change is undone.
void makeSchema14(const fs::path& file) {
    SqliteConnection db(file.string());
    db.exec("CREATE INDEX IF NOT EXISTS idx_stock_movements_product ON stock_movements(product_id, created_at)");
    db.exec("DROP INDEX IF EXISTS idx_stock_movements_product_qty");
    for (const SqlRow& row :
         db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%last_sold%'")) {
        db.exec("DROP TRIGGER " + row["name"].text());
    }
    db.exec("DROP INDEX IF EXISTS idx_sale_items_odd_qty");
    db.exec("ALTER TABLE products DROP COLUMN last_sold_at");
    db.exec("DELETE FROM schema_migrations WHERE version >= 15");
    db.exec("PRAGMA user_version = 14");
}

struct Target {
    const char* figure;
    double limit;  // 0: shown for information
};

// The machine's load over the last minute: the figures of a shared machine vary with it.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string minute;
    file >> minute;
    return minute.empty() ? "?" : minute;
}

void print(const std::string& name, const std::vector<Run>& runs, const std::vector<Target>& targets) {
    std::printf("\n%s (%zu runs, load average %s)\n", name.c_str(), runs.size(), loadAverage().c_str());
    std::printf("  %-28s %10s %10s %10s   %s\n", "figure", "min", "median", "max", "target");
    for (const Target& target : targets) {
        std::vector<double> values;
        for (const Run& run : runs) values.push_back(run.figures.at(target.figure));
        std::sort(values.begin(), values.end());
        const double median = values.size() % 2 == 1 ? values[values.size() / 2]
                                                     : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
        std::string verdict = "-";
        if (target.limit > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "<= %.0f %s", target.limit,
                          values.back() <= target.limit ? "met" : "MISSED");
            verdict = text;
        }
        std::printf("  %-28s %10.1f %10.1f %10.1f   %s\n", target.figure, values.front(), median, values.back(),
                    verdict.c_str());
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::printf("  run %zu: longest gap %.1f ms during %s; memory highest during %s\n", i + 1,
                    runs[i].figures.at("longest_gap_ms"), runs[i].longestGapDuring.c_str(),
                    runs[i].peakRssDuring.c_str());
    }
    std::string steps;
    for (const std::string& text : runs.front().progress) steps += (steps.empty() ? "" : " | ") + text;
    std::printf("  progress page: %s\n", steps.c_str());
    std::fflush(stdout);
}

const std::vector<Target>& startTargets() {
    static const std::vector<Target> targets = {
        {"longest_gap_ms", kGapTargetMs},
        {"gap_until_login_screen_ms", kGapTargetMs},
        {"gap_on_login_screen_ms", kGapTargetMs},
        {"gap_from_login_click_ms", kGapTargetMs},
        {"program_started_ms", 0},
        {"window_painted_ms", 0},
        {"login_usable_ms", 0},
        {"login_to_shell_ms", 0},
        {"rss_until_login_screen_mb", kRssTargetMb},
        {"rss_at_login_screen_mb", 0},
        {"peak_rss_mb", kRssTargetMb},
        {"end_rss_mb", kRssTargetMb},
    };
    return targets;
}

bool wanted(const std::vector<std::string>& asked, const std::string& name) {
    return asked.empty() || std::find(asked.begin(), asked.end(), name) != asked.end();
}

int measure(const std::vector<std::string>& asked) {
    const fs::path executable = KAVRO_EXECUTABLE;
    const char* runsText = std::getenv("KAVRO_STARTUP_RUNS");
    const int runs = std::max(1, runsText != nullptr ? std::atoi(runsText) : 3);

    ReportsShop& shop = ReportsShop::shared();
    const int products = shop.products();
    shop.release();
    const fs::path seeded = shop.folder() / "Kavro" / "kavro.db";
    test::TempDir scratch("kavro-startup-bench");
    const auto home = [&](const std::string& name) { return scratch.path() / name; };
    const auto database = [&](const std::string& name) { return home(name) / "Kavro" / "kavro.db"; };
    const fs::path trace = scratch.path() / "trace.txt";
    std::printf("Kavro started from %s on the reports shop of %d products; times from the process start\n",
                executable.c_str(), products);

    const auto repeat = [&](const std::string& name, const std::string& folder, const auto& before) {
        std::vector<Run> results;
        for (int i = 0; i < runs; ++i) {
            before();
            results.push_back(runOnce(executable, home(folder), trace));
        }
        // The last run's trace stays, for a look at what happened when.
        fs::copy_file(trace, "startup-trace-" + name + ".txt", fs::copy_options::overwrite_existing);
        return results;
    };

    if (wanted(asked, "normal") || wanted(asked, "cache")) {
        copyDatabase(seeded, database("shop"));
        // The first start builds what a normal start finds ready: the cache, the seeded settings.
        runOnce(executable, home("shop"), trace);
        if (wanted(asked, "normal")) {
            print("normal start", repeat("normal", "shop", [] {}), startTargets());
        }
        if (wanted(asked, "cache")) {
            print("start after the cache was deleted",
                  repeat("cache", "shop", [&] { fs::remove_all(home("shop") / "Kavro" / "cache"); }), startTargets());
        }
        fs::remove_all(home("shop"));
    }
    if (wanted(asked, "upgrade")) {
        const fs::path old = scratch.path() / "schema-14.db";
        copyDatabase(seeded, old);
        makeSchema14(old);
        print("first start after an upgrade from schema 14",
              repeat("upgrade", "upgrade",
                     [&] {
                         fs::remove_all(home("upgrade"));
                         copyDatabase(old, database("upgrade"));
                     }),
              startTargets());
        fs::remove_all(home("upgrade"));
    }
    if (wanted(asked, "empty")) {
        print("first start without a database", repeat("empty", "empty", [&] { fs::remove_all(home("empty")); }),
              startTargets());
    }
    return 0;
}

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) {
    try {
        return kavro::bench::measure(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
