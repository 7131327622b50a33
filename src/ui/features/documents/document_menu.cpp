/*
 * Turns a stock document into the strings its page shows: menu entries built from the type's forms
 * in document_types, a title and a subtitle.
 */
#include "ui/features/documents/document_menu.h"

#include <QStringList>

#include "domain/models/stock_document.h"
#include "ui/core/formatters/formatters.h"
#include "ui/features/documents/document_types.h"

namespace kavro {

std::vector<DocumentMenuEntry> documentMenu(const StockDocument& document) {
    std::vector<DocumentMenuEntry> entries;
    for (const DocumentForm& form : documentForms(document.type())) {
        // Menu entries follow the form order, e.g. the inventory type yields "print:inventoryList"
        // then "print:matchingStatement".
        entries.push_back({QStringLiteral("print:") + formKindName(form.kind), form.label});
    }
    if (document.status() == DocumentStatus::posted) {
        entries.push_back({QStringLiteral("cancel"), QStringLiteral("Отменить документ")});
    }
    return entries;
}

QString documentTitle(const StockDocument& document) {
    // An empty number gives the sign glued to the id, e.g. "Инвентаризация №7", with no space
    // between them.
    const QString number = document.number().empty() ? QStringLiteral("№") + QString::number(document.id())
                                                     : QString::fromStdString(document.number());
    return documentTypeLook(document.type()).label + QLatin1Char(' ') + number;
}

QString documentSubtitle(const StockDocument& document) {
    QStringList parts{dateTimeText(document.createdAt())};
    // A posted document shows no status text.
    if (document.status() != DocumentStatus::posted) parts << documentStatusText(document.status());
    if (!document.supplierName().empty()) parts << QString::fromStdString(document.supplierName());
    if (!document.note().empty()) parts << QString::fromStdString(document.note());
    return parts.join(QStringLiteral(" · "));
}

}  // namespace kavro
