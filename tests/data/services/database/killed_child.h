#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kavro::test {

// How a child process of this one is stopped: with SIGKILL, as a shop's computer stops the program,
// leaving its files as they are at that instant.
struct Kill {
    // Once the child has told this many values (0: from its start), or else once its work is done...
    std::size_t afterTold = std::numeric_limits<std::size_t>::max();
    // ...and this long after that.
    std::chrono::microseconds after{0};
    // A child not due by then is killed as one that failed.
    std::chrono::seconds atMost{120};
};

// What a child told before it was stopped, and how it ended.
struct Killed {
    std::vector<std::int64_t> told;
    // Killed by SIGKILL, by the parent or by itself; otherwise it failed, and `failure` says how.
    bool killed = false;
    // It had done its work when it was killed.
    bool done = false;
    std::string failure;
};

using Tell = std::function<void(std::int64_t value)>;

// Runs `work` in a copy of this process made by fork(): it tells the parent values through a pipe
// (a commit's number, say, once it is committed), and when it is done it waits to be killed. The
// parent kills it as `kill` says and returns what it told. The child never returns nor runs this
// process's exit handlers; an exception in it ends it as a failure with its text.
Killed runAndKill(const std::function<void(const Tell& tell)>& work, Kill kill);

}  // namespace kavro::test
