#include "ui/core/widgets/search_index_label.h"

#include "ui/core/widgets/guarded.h"
#include "ui/view_models/search_index_progress.h"

namespace kavro {

SearchIndexLabel::SearchIndexLabel(SearchIndexProgress& progress, QWidget* parent)
    : QLabel(parent), progress_(progress) {
    setObjectName(QStringLiteral("searchIndexProgress"));
    setTextFormat(Qt::PlainText);
    setProperty("muted", true);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    connect(&progress_, &SearchIndexProgress::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    refresh();
}

void SearchIndexLabel::refresh() {
    setText(QString::fromStdString(progress_.text()));
    const bool running = progress_.progress().has_value();
    // Shown by a label not yet placed, it would open as a window of its own; its layout shows it.
    if (running && parentWidget() == nullptr) return;
    setVisible(running);
}

}  // namespace kavro
