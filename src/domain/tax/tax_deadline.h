#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/time/period.h"

namespace kavro {

// A payment or filing deadline of the tax calendar; immutable.
class TaxDeadline {
public:
    struct Fields {
        std::string title{};
        Instant date = 0;
        std::string note{};
    };

    TaxDeadline() = default;
    explicit TaxDeadline(Fields fields) : f_(std::move(fields)) {}

    const std::string& title() const { return f_.title; }
    Instant date() const { return f_.date; }
    const std::string& note() const { return f_.note; }
    // Whole days from today's local date to the deadline's (0 on the day, negative once passed).
    std::int64_t daysLeft() const;

private:
    Fields f_;
};

}  // namespace kavro
