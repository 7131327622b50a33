#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// A dated tax setting's value as stored (text), with its two readings; immutable.
class TaxConfigValue {
public:
    explicit TaxConfigValue(std::string value) : value_(std::move(value)) {}

    const std::string& value() const { return value_; }
    // A percent or another real number; 0 when the text is not a number.
    double asNumber() const;
    // A whole number of kopecks; zero when the text is not a whole number.
    Money asMoney() const;

private:
    std::string value_;
};

}  // namespace kavro
