#include "core/time/app_clock.h"

#include <ctime>
#include <utility>

namespace kavro {

namespace {
// Only the UI thread reads the clock; tests replace the source for their scope.
std::function<Instant()>& source() {
    static std::function<Instant()> s;
    return s;
}
}  // namespace

Instant AppClock::now() const {
    if (const auto& s = source()) return s();
    return static_cast<Instant>(std::time(nullptr));
}

AppClock::FixedNow::FixedNow(Instant instant) : FixedNow(std::function<Instant()>([instant] { return instant; })) {}

AppClock::FixedNow::FixedNow(std::function<Instant()> s) : previous_(std::exchange(source(), std::move(s))) {}

AppClock::FixedNow::~FixedNow() { source() = std::move(previous_); }

}  // namespace kavro
