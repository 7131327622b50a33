#pragma once

#include <cstdint>

#include "core/money/money.h"

namespace kavro {

// The simplified tax on income minus expenses for a period, with the minimum tax; immutable.
// Every derived figure is computed on each call.
class UsnExpenseEstimate {
public:
    struct Fields {
        Money incomeMoney{};
        Money goodsTotalMoney{};  // cost of the goods sold in the period
        Money goodsPaidMoney{};   // the part of it whose receipts are paid
        Money otherExpensesMoney{};
        double rate = 0;     // percent
        double minRate = 0;  // percent of income
        std::int64_t undocumentedCount = 0;
    };

    UsnExpenseEstimate() = default;
    explicit UsnExpenseEstimate(Fields fields) : f_(fields) {}

    Money incomeMoney() const { return f_.incomeMoney; }
    Money goodsTotalMoney() const { return f_.goodsTotalMoney; }
    Money goodsPaidMoney() const { return f_.goodsPaidMoney; }
    Money otherExpensesMoney() const { return f_.otherExpensesMoney; }
    double rate() const { return f_.rate; }
    double minRate() const { return f_.minRate; }
    // Expenses with neither a document number nor an attachment.
    std::int64_t undocumentedCount() const { return f_.undocumentedCount; }

    Money recognisedExpensesMoney() const { return f_.goodsPaidMoney + f_.otherExpensesMoney; }
    // Cost of goods sold that is not recognised yet, their receipts being unpaid.
    Money pendingGoodsMoney() const { return f_.goodsTotalMoney - f_.goodsPaidMoney; }
    // Income less the recognised expenses, never below zero.
    Money taxBaseMoney() const;
    Money ordinaryTaxMoney() const { return taxBaseMoney().percent(f_.rate); }
    Money minimumTaxMoney() const { return f_.incomeMoney.percent(f_.minRate); }
    bool minimumTaxApplies() const { return ordinaryTaxMoney() < minimumTaxMoney(); }
    Money taxMoney() const { return minimumTaxApplies() ? minimumTaxMoney() : ordinaryTaxMoney(); }
    bool hasLoss() const { return f_.incomeMoney < recognisedExpensesMoney(); }

private:
    Fields f_;
};

}  // namespace kavro
