#include "ui/features/shell/shell_nav_button.h"

#include "ui/core/theme/app_theme.h"

namespace kavro {

ShellNavButton::ShellNavButton(const ShellDestination& destination, bool selected, bool withTitle, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("nav_") + ShellDestination::code(destination.page));
    setText(destination.title);
    setToolTip(destination.title);
    setCheckable(true);
    setChecked(selected);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    const QColor color = selected ? AppTheme::onPrimaryContainer() : AppTheme::onSurfaceVariant();
    setIcon(AppIcons::icon(destination.icon, color, selected));
    setIconSize(QSize(24, 24));
    setToolButtonStyle(withTitle ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    if (withTitle) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(44);
    if (!withTitle) setMinimumWidth(56);
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 16px; padding: 6px 12px; text-align: left; }"
                                 "QToolButton:checked { background: %1; color: %2; font-weight: 600; }"
                                 "QToolButton:hover:!checked { background: %3; }")
                      .arg(AppTheme::primaryContainer().name(), AppTheme::onPrimaryContainer().name(),
                           AppTheme::surfaceContainer().name()));
}

}  // namespace kavro
