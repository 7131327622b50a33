#pragma once

// The real program, as a benchmark runs it inside its own process and goes through it as a user
// does: the folders it is given, the longest gap between turns of its UI thread's event loop, and
// the user's keys, clicks and pauses.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/platform_services.h"
#include "ui/core/platform/url_opener.h"
#include "ui/kavro_app.h"
#include "ui/main.h"

namespace kavro::bench {

// The most the UI thread may go without turning its event loop.
inline constexpr double kStallTargetMs = 100.0;

inline double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The program's folders, all in the shop's folder; no home folder, so no older installation is
// looked for.
class ShopFolder : public DirectoryProvider {
public:
    explicit ShopFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string applicationSupportDirectory() const override { return folder_; }
    std::string temporaryDirectory() const override { return folder_; }
    std::string homeDirectory() const override { return {}; }

private:
    std::string folder_;
};

// A browser that opens nothing.
class NoUrls : public UrlOpener {
public:
    bool openUrl(const std::string&) override { return false; }
};

// Where the UI thread is while it holds the window: the file KAVRO_WALK_STALL_DUMP names gets the
// thread's stack every 15 ms of a gap longer than 60 ms (the symbols the libraries export; pass
// the addresses to addr2line for the rest), each after a line "--- gap N ms".
inline int stallFile = -1;
inline std::atomic<int> sampledGapMs{0};

inline void sampleStack(int) {
    // Only calls that are safe in a signal handler once backtrace has been loaded.
    char line[64];
    const int length = std::snprintf(line, sizeof line, "--- gap %d ms\n", sampledGapMs.load());
    if (write(stallFile, line, static_cast<std::size_t>(length)) < 0) return;
    void* frames[40];
    backtrace_symbols_fd(frames, backtrace(frames, 40), stallFile);
}

// The longest time the UI thread went without turning its event loop, sampled every few
// milliseconds by a timer on that thread.
class EventLoopMeter {
    using Clock = std::chrono::steady_clock;

public:
    EventLoopMeter() {
        timer_.setInterval(5);
        if (const char* dump = std::getenv("KAVRO_WALK_STALL_DUMP")) {
            stallFile = ::open(dump, O_WRONLY | O_CREAT | O_APPEND, 0644);
            void* warm[1];
            backtrace(warm, 1);  // loads what backtrace needs now, not inside the handler
            std::signal(SIGUSR2, sampleStack);
            const auto ui = static_cast<pid_t>(syscall(SYS_gettid));
            watchdog_ = std::thread([this, ui] {
                while (!stop_) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(15));
                    const Clock::duration gap = Clock::now().time_since_epoch() - Clock::duration(tick_.load());
                    if (gap > std::chrono::milliseconds(60)) {
                        sampledGapMs =
                            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count());
                        syscall(SYS_tgkill, getpid(), ui, SIGUSR2);
                    }
                }
            });
        }
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            tick_ = now.time_since_epoch().count();
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        });
        last_ = Clock::now();
        timer_.start();
    }
    ~EventLoopMeter() {
        stop_ = true;
        if (watchdog_.joinable()) watchdog_.join();
        if (stallFile >= 0) ::close(stallFile);
    }
    EventLoopMeter(const EventLoopMeter&) = delete;
    EventLoopMeter& operator=(const EventLoopMeter&) = delete;

    // The longest gap of the phase so far.
    double longestSoFar() const { return longest_; }
    // Starts a new phase; returns the longest gap of the one before.
    double phase() {
        const double longest = longest_;
        longest_ = 0;
        last_ = Clock::now();
        return longest;
    }

private:
    std::atomic<Clock::rep> tick_{Clock::now().time_since_epoch().count()};
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

// Turns the event loop for a while, as a user's pause between keys does.
inline void wait(int ms) {
    const std::chrono::steady_clock::time_point until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <class T = QWidget>
T* find(QObject* within, const char* name) {
    T* found = within->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) throw std::runtime_error(std::string("no widget ") + name);
    return found;
}

// The field gets one key press a character, with a typist's pause after each.
inline void type(QLineEdit* field, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        wait(150);
    }
}

inline void click(QObject* within, const char* name) {
    find<QAbstractButton>(within, name)->click();
    wait(300);
}

// Starts the program on the platform's services and shows its window at a laptop's size; the
// program itself, or an exception when its start failed.
inline KavroApp& startShown(const PlatformServices& platform, std::unique_ptr<QWidget>& window) {
    window = kavro::main(platform);
    auto* app = qobject_cast<KavroApp*>(window.get());
    if (app == nullptr || app->failure() != nullptr) throw std::runtime_error("start-up failed");
    window->resize(1366, 768);
    window->show();
    return *app;
}

// A bound on the worst run of the figures whose key begins or ends with `part`.
struct RunTarget {
    std::string_view part;
    double limit;
    const char* text;  // e.g. "100 ms"
};

// Prints each figure's lowest, median and highest value over the runs, and for those a target
// bounds whether the highest is within it; true when every one is.
inline bool printRuns(std::map<std::string, std::vector<double>>& all, std::initializer_list<RunTarget> targets) {
    bool met = true;
    for (auto& [key, values] : all) {
        std::sort(values.begin(), values.end());
        const double worst = values.back();
        std::string verdict;
        for (const RunTarget& target : targets) {
            if (!key.starts_with(target.part) && !key.ends_with(target.part)) continue;
            verdict = std::string("  (target <= ") + target.text + (worst <= target.limit ? ", met)" : ", NOT met)");
            met = met && worst <= target.limit;
        }
        std::printf("  %-32s %10.1f %10.1f %10.1f%s\n", key.c_str(), values.front(), values[values.size() / 2], worst,
                    verdict.c_str());
    }
    std::fflush(stdout);
    return met;
}

// The main of a benchmark whose runs are each a process of its own: `<flag> <folder>` runs one in
// the folder, otherwise the first argument is the number of runs to measure.
template <typename RunOne, typename Measure>
int runsMain(int argc, char** argv, const char* flag, int runsByDefault, RunOne runOne, Measure measure) {
    try {
        if (argc == 3 && std::string(argv[1]) == flag) return runOne(argv[2]);
        return measure(argc >= 2 ? std::max(1, std::atoi(argv[1])) : runsByDefault);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

}  // namespace kavro::bench
