/*
 * Builds a plain-text label whose font is the inherited one scaled by `scale` and made bold.
 */
#include "ui/core/widgets/heading_label.h"

namespace kavro {

HeadingLabel::HeadingLabel(const QString& text, double scale, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    QFont heading = font();
    heading.setPointSizeF(heading.pointSizeF() * scale);
    heading.setBold(true);
    setFont(heading);
}

}  // namespace kavro
