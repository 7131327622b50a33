#pragma once

#include <QApplication>
#include <cstdlib>

#include <benchmark/benchmark.h>

namespace kavro::bench {

// Runs the benchmarks with the toolkit's application (offscreen unless the environment chooses a
// platform) living on the caller's stack for the whole run, so that it goes before the toolkit's
// own statics at exit. A screen benchmark's main is this call.
inline int runWithApplication(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace kavro::bench
