/*
 * Converts payment kinds between stored codes, enum values and shown titles. parse maps any
 * unknown code to repayment, including a differently cased one such as "Advance", so
 * name(parse(x)) equals x only for the three known codes.
 */
#include "domain/partners/customer_payment_kind.h"

namespace kavro {

CustomerPaymentKind CustomerPaymentKind::parse(std::string_view code) {
    if (code == "advance") return advance;
    if (code == "refund") return refund;
    return repayment;
}

std::string_view CustomerPaymentKind::name() const {
    switch (value_) {
        case repayment:
            return "repayment";
        case advance:
            return "advance";
        case refund:
            return "refund";
    }
    // Reached only for a value outside the three enumerators; it falls back to the repayment code,
    // matching parse's default.
    return "repayment";
}

std::string_view CustomerPaymentKind::title() const {
    switch (value_) {
        case repayment:
            return "Погашение долга";
        case advance:
            return "Аванс покупателя";
        case refund:
            return "Возврат денег покупателю";
    }
    return "Погашение долга";
}

}  // namespace kavro
