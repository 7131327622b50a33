#pragma once

#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

// One line of an inventory count that changed the stock: what the books held, what was counted and
// the retail price at the count. Immutable.
class StockDiscrepancyLine {
public:
    StockDiscrepancyLine(std::string name, std::string unit, double bookQuantity, double countedQuantity, Money price)
        : name_(std::move(name)),
          unit_(std::move(unit)),
          bookQuantity_(bookQuantity),
          countedQuantity_(countedQuantity),
          price_(price) {}

    const std::string& name() const { return name_; }
    // "шт" when the product no longer exists.
    const std::string& unit() const { return unit_; }
    // The stock the count replaced.
    double bookQuantity() const { return bookQuantity_; }
    double countedQuantity() const { return countedQuantity_; }
    Money price() const { return price_; }

private:
    std::string name_;
    std::string unit_;
    double bookQuantity_;
    double countedQuantity_;
    Money price_;
};

}  // namespace kavro
