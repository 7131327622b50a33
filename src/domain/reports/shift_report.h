#pragma once

#include <optional>

#include "core/money/money.h"

namespace kavro {

// The cash of one shift: what came in and went out, what should be in the drawer and, once
// counted, what is; immutable. The opening cash, plus what came in, less what went out, is the
// expected cash to the kopeck.
class ShiftReport {
public:
    struct Fields {
        Money openingCash{};
        Money cashSales{};
        Money cardTotal{};
        Money refunds{};
        Money deposits{};
        Money collections{};
        Money customerReceipts{};
        Money customerRefunds{};
        Money supplierPayments{};
        Money supplierRefunds{};
        Money expenses{};
        Money otherCash{};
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
    // What customers paid in cash (repayments, advances), and what was paid back to them, positive.
    Money customerReceipts() const { return f_.customerReceipts; }
    Money customerRefunds() const { return f_.customerRefunds; }
    // What suppliers were paid in cash, and what they gave back, positive.
    Money supplierPayments() const { return f_.supplierPayments; }
    Money supplierRefunds() const { return f_.supplierRefunds; }
    // Expenses paid from the drawer, positive.
    Money expenses() const { return f_.expenses; }
    // The net of any other movement of the shift, signed; zero in a database this program wrote.
    Money otherCash() const { return f_.otherCash; }
    Money expectedCash() const { return f_.expectedCash; }
    const std::optional<Money>& countedCash() const { return f_.countedCash; }

    // Counted less expected: negative for a shortage; zero until counted.
    Money differenceMoney() const { return f_.countedCash ? *f_.countedCash - f_.expectedCash : Money::zero; }

private:
    Fields f_;
};

}  // namespace kavro
