/*
 * Helpers that set a benchmark's measured figure beside a reference. They give either its ratio to
 * a bound or a check against a limit, store each as benchmark counters, and return it as text with
 * fixed decimals. A per-thread processor clock sits alongside them.
 */
#include "bound_report.h"

#include <cstdio>

#include <time.h>

namespace kavro::bench {

namespace {

// Formats with the given number of decimals, e.g. fixed(1.23456, 3) gives "1.235"; text longer
// than 63 characters is cut.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Joins seconds and nanoseconds into milliseconds: 2 s and 500 000 000 ns give 2500.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string againstBound(benchmark::State& state, const std::string& operation, double operationMs,
                         const std::string& bound, double boundMs, double targetRatio) {
    // E.g. 13 ms against a 10 ms bound gives 1.3, and with a target of 1.3 the text ends "(target
    // <= 1.30x, met)".
    const double ratio = operationMs / boundMs;
    state.counters[operation + "_ms"] = operationMs;
    state.counters[bound + "_ms"] = boundMs;
    state.counters["ratio"] = ratio;
    std::string text = operation + " " + fixed(operationMs, 3) + " ms / " + bound + " " + fixed(boundMs, 3) +
                       " ms = " + fixed(ratio, 2) + "x";
    if (targetRatio <= 0) return text;
    state.counters["within_target"] = ratio <= targetRatio ? 1 : 0;
    return text + " (target <= " + fixed(targetRatio, 2) + "x" + (ratio <= targetRatio ? ", met)" : ", MISSED)");
}

void reportAgainstBound(benchmark::State& state, const std::string& operation, double operationMs,
                        const std::string& bound, double boundMs, double targetRatio) {
    state.SetLabel(againstBound(state, operation, operationMs, bound, boundMs, targetRatio));
}

std::string againstLimit(benchmark::State& state, const std::string& figure, double value, double limit,
                         const std::string& unit) {
    state.counters[figure + "_" + unit] = value;
    // The limit is strict: a value equal to it counts as missed.
    state.counters[figure + "_within_limit"] = value < limit ? 1 : 0;
    return figure + " " + fixed(value, 2) + " " + unit + " (limit < " + fixed(limit, 0) + " " + unit +
           (value < limit ? ", met)" : ", MISSED)");
}

}  // namespace kavro::bench
