/*
 * Holds the fixed catalogue of the eight warehouse document types and the lookups around it: a
 * type's look by code, whether it carries a cost, which printable forms it offers, and the text
 * for form kinds and statuses. The catalogue is a function-local static built once on first call,
 * and documentTypeLook returns copies of its entries.
 */
#include "ui/features/documents/document_types.h"

#include <algorithm>

namespace kavro {

namespace {

using Icon = AppIcons::Kind;

// Direction colours shared by the catalogue entries; grey is also the fallback for unknown codes.
const QColor green(0x16, 0x80, 0x3C);
const QColor red(0xB4, 0x23, 0x18);
const QColor teal(0x13, 0x6C, 0x5A);
const QColor grey(0x66, 0x66, 0x66);

}  // namespace

const std::vector<DocumentTypeLook>& documentTypes() {
    // Each entry is code, label, hint, icon and colour; built once, so the returned reference
    // stays valid for the rest of the program.
    static const std::vector<DocumentTypeLook> types{
        {QStringLiteral("receipt"), QStringLiteral("Поступление"), QStringLiteral("Товар пришёл от поставщика"),
         Icon::arrowDown, green},
        {QStringLiteral("writeoff"), QStringLiteral("Списание"), QStringLiteral("Порча, бой, истёк срок годности"),
         Icon::arrowUp, red},
        {QStringLiteral("inventory"), QStringLiteral("Инвентаризация"),
         QStringLiteral("Пересчёт: остаток станет равен фактическому"), Icon::check, teal},
        {QStringLiteral("supplier_return"), QStringLiteral("Возврат поставщику"),
         QStringLiteral("Товар уезжает обратно, долг поставщику уменьшается"), Icon::undo, red},
        {QStringLiteral("internal_use"), QStringLiteral("Внутреннее потребление"),
         QStringLiteral("Товар взят для нужд магазина, а не испорчен"), Icon::coins, grey},
        {QStringLiteral("surplus"), QStringLiteral("Оприходование излишков"),
         QStringLiteral("Нашли больше, чем числилось — приходуем по средней цене"), Icon::plus, green},
        {QStringLiteral("transfer"), QStringLiteral("Перемещение"),
         QStringLiteral("Товар переезжает между складами, общий остаток не меняется"), Icon::split, teal},
        {QStringLiteral("order"), QStringLiteral("Заказ поставщику"),
         QStringLiteral("Заказ ничего не меняет на складе, пока товар не принят"), Icon::cart, grey},
    };
    return types;
}

DocumentTypeLook documentTypeLook(const std::string& code) {
    const QString wanted = QString::fromStdString(code);
    const auto& types = documentTypes();
    // The std::string code is converted to QString before comparing, so matching is exact and
    // case-sensitive.
    const auto found = std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.code == wanted; });
    if (found != types.end()) return *found;
    // An unknown code keeps its own code but gets the generic label, an empty hint, the document
    // icon and grey, e.g. "foo" reads "Документ".
    return {wanted, QStringLiteral("Документ"), QString(), Icon::document, grey};
}

bool documentTypeHasCost(const QString& code) {
    // Only these three codes answer true; the other five types and any unknown code return false.
    return code == QLatin1String("receipt") || code == QLatin1String("supplier_return") ||
           code == QLatin1String("order");
}

// Inventory is the only type with two forms, and internal use, surplus and transfer share a
// write-off act labelled just "Акт". Unknown codes get no forms, so documentMenu offers them at
// most the cancel entry.
std::vector<DocumentForm> documentForms(const std::string& code) {
    using Kind = PrintableFormKind;
    if (code == "receipt") return {{Kind::deliveryNote, QStringLiteral("Товарная накладная")}};
    if (code == "supplier_return") return {{Kind::supplierReturnNote, QStringLiteral("Возвратная накладная")}};
    if (code == "writeoff") return {{Kind::writeOffAct, QStringLiteral("Акт о списании")}};
    if (code == "inventory") {
        return {{Kind::inventoryList, QStringLiteral("Инвентаризационная опись")},
                {Kind::matchingStatement, QStringLiteral("Сличительная ведомость")}};
    }
    if (code == "order") return {{Kind::purchaseOrder, QStringLiteral("Заказ поставщику")}};
    if (code == "internal_use" || code == "surplus" || code == "transfer") {
        return {{Kind::writeOffAct, QStringLiteral("Акт")}};
    }
    return {};
}

QString formKindName(PrintableFormKind kind) {
    // Names match the enumerator spellings; reconciliationAct, stockCard and invoice have names
    // even though no type here offers them.
    switch (kind) {
        case PrintableFormKind::deliveryNote:
            return QStringLiteral("deliveryNote");
        case PrintableFormKind::writeOffAct:
            return QStringLiteral("writeOffAct");
        case PrintableFormKind::inventoryList:
            return QStringLiteral("inventoryList");
        case PrintableFormKind::matchingStatement:
            return QStringLiteral("matchingStatement");
        case PrintableFormKind::supplierReturnNote:
            return QStringLiteral("supplierReturnNote");
        case PrintableFormKind::purchaseOrder:
            return QStringLiteral("purchaseOrder");
        case PrintableFormKind::reconciliationAct:
            return QStringLiteral("reconciliationAct");
        case PrintableFormKind::stockCard:
            return QStringLiteral("stockCard");
        case PrintableFormKind::invoice:
            return QStringLiteral("invoice");
    }
    // Reached only for a value outside the enum, which yields an empty string.
    return {};
}

QString documentStatusText(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::draft:
            return QStringLiteral("Черновик");
        case DocumentStatus::posted:
            return QStringLiteral("Проведён");
        case DocumentStatus::cancelled:
            return QStringLiteral("Отменён");
        case DocumentStatus::corrected:
            return QStringLiteral("Исправлен");
    }
    // An out-of-range status also gives an empty string.
    return {};
}

}  // namespace kavro
