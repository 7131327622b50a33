/*
 * Shows a short plain text as a bold, centred label that a style sheet paints in the given
 * colours; a radius of 14 on a height of 28 makes a circle for short texts and a pill for longer
 * ones.
 */
#include "ui/core/widgets/round_badge.h"

namespace kavro {

namespace {

// Writes the colour as a style-sheet rgba() with the integer channels QColor returns, alpha
// included.
QString rgba(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

}  // namespace

RoundBadge::RoundBadge(const QString& text, const QColor& foreground, const QColor& background, QWidget* parent)
    : QLabel(text, parent) {
    setObjectName(QStringLiteral("roundBadge"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setMinimumSize(28, 28);
    setMaximumHeight(28);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 14px; padding: 0 8px;")
                      .arg(rgba(foreground), rgba(background)));
}

}  // namespace kavro
