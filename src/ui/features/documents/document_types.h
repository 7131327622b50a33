#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <vector>

#include "domain/documents/printable_form_kind.h"
#include "domain/models/document_status.h"
#include "ui/core/theme/app_icons.h"

namespace kavro {

// How the warehouse screens show a document type: its label, the hint under the dialog's type
// list, its icon and the colour of the goods' direction (green in, red out, teal for counts and
// moves, grey for the rest).
struct DocumentTypeLook {
    QString code;
    QString label;
    QString hint;
    AppIcons::Kind icon;
    QColor colour;
};

// The eight types in the order the dialog lists them.
const std::vector<DocumentTypeLook>& documentTypes();
// The look of a type code; a code outside the eight reads "Документ" in grey.
DocumentTypeLook documentTypeLook(const std::string& code);
// Whether the type carries a purchase cost and a supplier.
bool documentTypeHasCost(const QString& code);

// A printable form the document menu offers, with its menu label.
struct DocumentForm {
    PrintableFormKind kind;
    QString label;
};
std::vector<DocumentForm> documentForms(const std::string& code);
// The form kind's name as the menu values carry it ("print:deliveryNote").
QString formKindName(PrintableFormKind kind);

// "Черновик", "Проведён", "Отменён", "Исправлен".
QString documentStatusText(DocumentStatus status);

}  // namespace kavro
