#pragma once

#include "core/time/period.h"

namespace kavro {

// Slows down trying PINs at the keyboard: after five failed logins in a row every further attempt
// waits, 1 s after the fifth failure, then 2, 4, 8 ... up to 30 s; a successful login starts
// afresh. Kept in memory only, for as long as the program runs.
class LoginThrottle {
public:
    static constexpr int freeAttempts = 5;
    static constexpr Instant longestWait = 30;

    // Whole seconds before the next attempt may be checked; 0 when it may be checked now.
    Instant waitLeft(Instant now);
    void failed(Instant now);
    void succeeded();

private:
    int failures_ = 0;
    Instant wait_ = 0;
    Instant nextAttemptAt_ = 0;
};

}  // namespace kavro
