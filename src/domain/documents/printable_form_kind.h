#pragma once

namespace kavro {

// Which primary document a printable form is; the order is fixed. The last two are known to the
// printing but no form of them is built.
enum class PrintableFormKind {
    deliveryNote,
    writeOffAct,
    inventoryList,
    matchingStatement,
    supplierReturnNote,
    purchaseOrder,
    reconciliationAct,
    stockCard,
    invoice,
};

}  // namespace kavro
