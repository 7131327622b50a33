/*
 * Sums the paid and debt amounts over all statement lines. With no lines, both totals stay
 * default-constructed Money.
 */
#include "domain/partners/supplier_statement.h"

namespace kavro {

Money SupplierStatement::paidTotalMoney() const {
    Money total;
    for (const SupplierStatementLine& line : f_.lines) total += line.paidMoney();
    return total;
}

Money SupplierStatement::debtTotalMoney() const {
    Money total;
    for (const SupplierStatementLine& line : f_.lines) total += line.debtMoney();
    return total;
}

}  // namespace kavro
