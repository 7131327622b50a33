#pragma once

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

namespace kavro::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds of processor time this thread has used: a figure that waiting for the disk (the
// flush of a commit) leaves out.
double threadCpuMs();

// An operation's figure beside its lower bound, both in milliseconds, with their ratio, the
// target ratio and whether it was met: set as the benchmark's counters and returned as text for
// its line; a target of 0 or less means the ratio is for information only. reportAgainstBound
// also puts the text on the line.
std::string againstBound(benchmark::State& state, const std::string& operation, double operationMs,
                         const std::string& bound, double boundMs, double targetRatio);
void reportAgainstBound(benchmark::State& state, const std::string& operation, double operationMs,
                        const std::string& bound, double boundMs, double targetRatio);

// A figure beside an absolute limit (a frame, a memory budget), as counters and text.
std::string againstLimit(benchmark::State& state, const std::string& figure, double value, double limit,
                         const std::string& unit);

}  // namespace kavro::bench
