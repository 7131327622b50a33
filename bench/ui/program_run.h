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
#include <stdexcept>
#include <string>
#include <thread>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ui/core/platform/directory_provider.h"
#include "ui/core/platform/url_opener.h"

namespace kavro::bench {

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

}  // namespace kavro::bench
