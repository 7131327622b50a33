/*
 * Builds the row as one horizontal layout: the leading widget when given, a column with the title
 * over the subtitle, and the value at the right. The accessors read the labels' text back; only
 * the value's look can change later.
 */
#include "ui/core/widgets/list_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/elided_label.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

ListRow::ListRow(QWidget* leading, const QString& title, const QString& subtitle, const QString& value, QWidget* parent)
    // Children from the start, like the page header's labels: a parentless label shown would be a window.
    : QWidget(parent),
      title_(new ElidedLabel(title, this)),
      subtitle_(new ElidedLabel(subtitle, this)),
      value_(plainLabel(value, this)) {
    setObjectName(QStringLiteral("listRow"));
    title_->setObjectName(QStringLiteral("rowTitle"));
    subtitle_->setObjectName(QStringLiteral("rowSubtitle"));
    value_->setObjectName(QStringLiteral("rowValue"));
    // The subtitle is muted through its palette's text colour, taken from the theme.
    QPalette muted = subtitle_->palette();
    muted.setColor(QPalette::WindowText, AppTheme::onSurfaceVariant());
    subtitle_->setPalette(muted);
    // An empty subtitle is hidden so the title stands alone in the column; nothing shows it again
    // later.
    subtitle_->setVisible(!subtitle.isEmpty());

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    // A null leading widget adds nothing, and the texts start at the row's left edge.
    if (leading != nullptr) row->addWidget(leading, 0, Qt::AlignVCenter);
    // Stretch 1 gives the texts' column all the spare width; the leading widget and the value keep
    // their size hints.
    row->addLayout(texts, 1);
    row->addWidget(value_, 0, Qt::AlignVCenter | Qt::AlignRight);
}

QString ListRow::title() const { return title_->text(); }

QString ListRow::subtitle() const { return subtitle_->text(); }

QString ListRow::value() const { return value_->text(); }

void ListRow::emphasiseValue(const QColor& colour) {
    QFont bold = value_->font();
    bold.setBold(true);
    value_->setFont(bold);
    // An invalid colour, the default, leaves the palette as it is, so the value is bold in the
    // normal text colour.
    if (colour.isValid()) {
        QPalette palette = value_->palette();
        palette.setColor(QPalette::WindowText, colour);
        value_->setPalette(palette);
    }
}

}  // namespace kavro
