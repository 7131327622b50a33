#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace kavro::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds of processor time this thread has used: a figure that waiting for the disk (the
// flush of a commit) leaves out.
double threadCpuMs();

// Puts an operation's figure beside its lower bound on the benchmark's line: both in
// milliseconds, their ratio, the target ratio and whether it was met.
void reportAgainstBound(benchmark::State& state, const std::string& operation, double operationMs,
                        const std::string& bound, double boundMs, double targetRatio,
                        const std::string& subject = {});

// Puts a figure beside an absolute limit (a frame, a memory budget) on the benchmark's line.
void reportAgainstLimit(benchmark::State& state, const std::string& figure, double value, double limit,
                        const std::string& unit);

}  // namespace kavro::bench
