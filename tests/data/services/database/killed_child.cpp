#include "data/services/database/killed_child.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kavro::test {

namespace {

// A message of the child: a value, or the end of its work, or its failure with the text after it.
enum : unsigned char { kValue = 1, kDone = 2, kFailed = 3 };

void writeAll(int fd, const void* bytes, std::size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) ::_exit(4);
        at += written;
        size -= static_cast<std::size_t>(written);
    }
}

bool readAll(int fd, void* bytes, std::size_t size) {
    auto* at = static_cast<char*>(bytes);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

Killed runAndKill(const std::function<void(const Tell& tell)>& work, Kill kill) {
    int ends[2];
    if (::pipe(ends) != 0) return {{}, false, false, "no pipe"};
    const pid_t child = ::fork();
    if (child < 0) return {{}, false, false, "no fork"};
    if (child == 0) {
        ::close(ends[0]);
        const int out = ends[1];
        try {
            work([out](std::int64_t value) {
                const unsigned char kind = kValue;
                writeAll(out, &kind, 1);
                writeAll(out, &value, sizeof value);
            });
            const unsigned char kind = kDone;
            writeAll(out, &kind, 1);
        } catch (const std::exception& e) {
            const unsigned char kind = kFailed;
            writeAll(out, &kind, 1);
            writeAll(out, e.what(), std::strlen(e.what()));
            ::close(out);
            ::_exit(3);
        }
        for (;;) ::pause();
    }
    ::close(ends[1]);
    Killed result;
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> killAt;
    if (kill.afterTold == 0) killAt = Clock::now() + kill.after;
    bool ended = false;  // the child ended by itself: it killed itself, or failed
    const auto readOne = [&]() -> bool {
        unsigned char kind = 0;
        if (!readAll(ends[0], &kind, 1)) return false;
        if (kind == kValue) {
            std::int64_t value = 0;
            if (!readAll(ends[0], &value, sizeof value)) return false;
            result.told.push_back(value);
            if (!killAt && result.told.size() >= kill.afterTold) killAt = Clock::now() + kill.after;
        } else if (kind == kDone) {
            result.done = true;
            if (!killAt) killAt = Clock::now() + kill.after;
        } else {
            char text[512];
            const ssize_t got = ::read(ends[0], text, sizeof text);
            result.failure = got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "failed";
            return false;
        }
        return true;
    };
    const Clock::time_point limit = Clock::now() + kill.atMost;
    bool late = false;
    while (!ended) {
        const Clock::time_point until = killAt ? std::min(*killAt, limit) : limit;
        const long long left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now()).count();
        if (left <= 0) {
            late = !killAt || limit < *killAt;
            break;
        }
        pollfd ready{ends[0], POLLIN, 0};
        const timespec wait{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        if (::ppoll(&ready, 1, &wait, nullptr) > 0 && !readOne()) ended = true;
    }
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // What it told before it died counts: those were done.
    if (result.failure.empty()) {
        while (readOne()) {
        }
    }
    ::close(ends[0]);
    if (late) result.failure = "still at work when it was to be done";
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && result.failure.empty();
    if (!result.killed && result.failure.empty()) result.failure = "ended by itself";
    return result;
}

}  // namespace kavro::test
