#include "ui/features/shell/shell_nav_button.h"

#include <algorithm>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

ShellNavButton::ShellNavButton(const ShellDestination& destination, bool selected, bool withTitle, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("nav_") + ShellDestination::code(destination.page));
    setText(destination.title);
    setToolTip(plainToolTip(destination.title));
    setCheckable(true);
    setChecked(selected);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    const QColor color = selected ? AppTheme::onPrimaryContainer() : AppTheme::onSurfaceVariant();
    setIcon(AppIcons::icon(destination.icon, color, selected));
    setIconSize(QSize(24, 24));
    setToolButtonStyle(withTitle ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    setSizePolicy(withTitle ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (!withTitle) setMinimumWidth(56);
    // The theme draws the entry: marked when chosen, ringed when it has the keyboard focus.
    setProperty("nav", true);
}

QSize ShellNavButton::sizeHint() const {
    QSize hint = QToolButton::sizeHint();
    hint.setHeight(std::max(hint.height(), rowHeight));
    return hint;
}

QSize ShellNavButton::minimumSizeHint() const {
    // A tool button's least size is its whole hint; the row may tighten to what its icon needs.
    QSize least = QToolButton::sizeHint();
    least.setHeight(std::max(std::min(least.height(), rowHeight), tightRowHeight));
    return least;
}

}  // namespace kavro
