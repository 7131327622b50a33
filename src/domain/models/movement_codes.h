#pragma once

#include <string_view>

namespace kavro {

// The kinds of cash-journal rows (cash_movements.type), as stored.
struct CashMovementType {
    static constexpr std::string_view sale = "sale";
    static constexpr std::string_view saleReturn = "return";
    static constexpr std::string_view collection = "collection";  // taken out of the drawer
    static constexpr std::string_view deposit = "deposit";        // put into the drawer
    static constexpr std::string_view shortage = "shortage";
    static constexpr std::string_view surplus = "surplus";
};

// The kinds of stock-journal rows (stock_movements.type), as stored.
struct StockMovementType {
    static constexpr std::string_view in = "in";
    static constexpr std::string_view out = "out";
    static constexpr std::string_view adjust = "adjust";
    static constexpr std::string_view transferIn = "transfer_in";
    static constexpr std::string_view transferOut = "transfer_out";
    static constexpr std::string_view reverse = "reverse";  // a cancelled document's row undone
};

// What a journal row refers to (ref_type of both journals), as stored; none is "".
struct MovementRef {
    static constexpr std::string_view none = "";
    static constexpr std::string_view sale = "sale";
    static constexpr std::string_view saleReturn = "return";
    static constexpr std::string_view document = "document";
    static constexpr std::string_view shift = "shift";
    static constexpr std::string_view expense = "expense";
    static constexpr std::string_view customerPayment = "customer_payment";
    static constexpr std::string_view supplierPayment = "supplier_payment";
    static constexpr std::string_view reconcile = "reconcile";
};

}  // namespace kavro
