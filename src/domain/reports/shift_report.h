#pragma once

#include <optional>

#include "core/money/money.h"

namespace kavro {

// The cash of one shift: what came in and went out, what should be in the drawer and, once
// counted, what is; immutable.
class ShiftReport {
public:
    struct Fields {
        Money openingCash{};
        Money cashSales{};
        Money cardTotal{};
        Money refunds{};
        Money deposits{};
        Money collections{};
        Money expectedCash{};
        std::optional<Money> countedCash{};
    };

    ShiftReport() = default;
    explicit ShiftReport(Fields fields) : f_(fields) {}

    Money openingCash() const { return f_.openingCash; }
    Money cashSales() const { return f_.cashSales; }
    // The part of the shift's sales paid without cash.
    Money cardTotal() const { return f_.cardTotal; }
    // Cash paid back for returns, positive.
    Money refunds() const { return f_.refunds; }
    Money deposits() const { return f_.deposits; }
    // Cash taken out, positive.
    Money collections() const { return f_.collections; }
    Money expectedCash() const { return f_.expectedCash; }
    const std::optional<Money>& countedCash() const { return f_.countedCash; }

    // Counted less expected: negative for a shortage; zero until counted.
    Money differenceMoney() const { return f_.countedCash ? *f_.countedCash - f_.expectedCash : Money::zero; }

private:
    Fields f_;
};

}  // namespace kavro
