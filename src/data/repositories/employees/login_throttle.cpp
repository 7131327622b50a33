#include "data/repositories/employees/login_throttle.h"

#include <algorithm>

namespace kavro {

Instant LoginThrottle::waitLeft(Instant now) {
    // A system clock put back restarts the wait from now instead of stretching it.
    if (nextAttemptAt_ - now > wait_) nextAttemptAt_ = now + wait_;
    return std::max<Instant>(nextAttemptAt_ - now, 0);
}

void LoginThrottle::failed(Instant now) {
    ++failures_;
    if (failures_ < freeAttempts) return;
    const int doublings = failures_ - freeAttempts;
    wait_ = doublings >= 5 ? longestWait : std::min<Instant>(Instant{1} << doublings, longestWait);
    nextAttemptAt_ = now + wait_;
}

void LoginThrottle::succeeded() { *this = LoginThrottle(); }

}  // namespace kavro
