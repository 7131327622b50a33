#include "data/db/log_restart_gate.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace kavro {
namespace {

using Clock = std::chrono::steady_clock;

double msOfWait(LogRestartGate& gate) {
    const auto start = Clock::now();
    gate.waitBeforeReading();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(LogRestartGateTest, AReaderWaitsForTheLogToStartOverOnlyWhileCommitsAreComing) {
    const auto gate = LogRestartGate::of("/nonexistent/kavro-gate-test/kavro.db");
    EXPECT_EQ(LogRestartGate::of("/nonexistent/kavro-gate-test/./kavro.db"), gate);
    // Nothing near: no wait.
    EXPECT_LT(msOfWait(*gate), 20.0);

    // Near, and the commit that starts the log over comes: the reader goes on then.
    gate->nearStartingOver(true);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate->nearStartingOver(false);
    });
    const double held = msOfWait(*gate);
    writer.join();
    EXPECT_GE(held, 15.0);
    EXPECT_LT(msOfWait(*gate), 20.0);

    // Near, but the writer has gone quiet: no commit comes to start it over, so nobody waits.
    gate->nearStartingOver(true);
    std::this_thread::sleep_for(2 * LogRestartGate::longestHeld + std::chrono::milliseconds(20));
    EXPECT_LT(msOfWait(*gate), 20.0);
    gate->nearStartingOver(false);
}

}  // namespace
}  // namespace kavro
