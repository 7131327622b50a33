/*
 * Sets up a flat tool button with its object name, the program's icon tinted in `colour`, a square
 * icon size and a plain-text tooltip.
 */
#include "ui/core/widgets/icon_button.h"

#include "ui/core/widgets/text_labels.h"

namespace kavro {

IconButton::IconButton(const QString& objectName, AppIcons::Kind icon, const QColor& colour, const QString& tooltip,
                       int iconSize, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(objectName);
    setIcon(AppIcons::icon(icon, colour));
    setIconSize(QSize(iconSize, iconSize));
    setToolTip(plainToolTip(tooltip));
    setAutoRaise(true);
}

}  // namespace kavro
