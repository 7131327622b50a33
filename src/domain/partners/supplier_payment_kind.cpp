/*
 * Converts supplier payment kinds to and from their stored text codes and to the Russian titles
 * shown to users. parse and name round-trip for the four known kinds; an unknown code parses as
 * payment, so name() then gives "payment" rather than the text that was read.
 */
#include "domain/partners/supplier_payment_kind.h"

namespace kavro {

SupplierPaymentKind SupplierPaymentKind::parse(std::string_view code) {
    if (code == "advance") return advance;
    if (code == "refund") return refund;
    if (code == "adjustment") return adjustment;
    return payment;
}

std::string_view SupplierPaymentKind::name() const {
    switch (value_) {
        case payment:
            return "payment";
        case advance:
            return "advance";
        case refund:
            return "refund";
        case adjustment:
            return "adjustment";
    }
    // Reached only if value_ holds a number outside the enum; it falls back to payment, as parse
    // does.
    return "payment";
}

std::string_view SupplierPaymentKind::title() const {
    switch (value_) {
        case payment:
            return "Оплата поставщику";
        case advance:
            return "Аванс поставщику";
        case refund:
            return "Возврат денег от поставщика";
        case adjustment:
            return "Корректировка расчётов";
    }
    return "Оплата поставщику";
}

}  // namespace kavro
