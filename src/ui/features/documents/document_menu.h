#pragma once

#include <QString>
#include <vector>

namespace kavro {

class StockDocument;

// One entry of a document's menu: the value the page acts on ("print:<form kind>" or "cancel")
// and its label.
struct DocumentMenuEntry {
    QString value;
    QString label;

    friend bool operator==(const DocumentMenuEntry&, const DocumentMenuEntry&) = default;
};

// The forms of the document's type, then the cancel entry while the document is posted.
std::vector<DocumentMenuEntry> documentMenu(const StockDocument& document);
// "Поступление ПН-2026-000001", or "№" and the id when the document has no number.
QString documentTitle(const StockDocument& document);
// The creation time, then the status unless posted, the supplier and the note, joined by " · ".
QString documentSubtitle(const StockDocument& document);

}  // namespace kavro
