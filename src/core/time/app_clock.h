#pragma once

#include <functional>

#include "core/time/period.h"

namespace kavro {

// The one source of "now" for the repository and the services; tests fix it with FixedNow.
class AppClock {
public:
    Instant now() const;
    Instant today() const { return startOfDay(now()); }
    Instant startOfDay(Instant instant) const { return localStartOfDay(instant); }

    // Replaces the clock's source for as long as the object lives (tests only).
    class FixedNow {
    public:
        explicit FixedNow(Instant instant);
        explicit FixedNow(std::function<Instant()> source);
        ~FixedNow();
        FixedNow(const FixedNow&) = delete;
        FixedNow& operator=(const FixedNow&) = delete;

    private:
        std::function<Instant()> previous_;
    };
};

}  // namespace kavro
