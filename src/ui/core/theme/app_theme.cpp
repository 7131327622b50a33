#include "ui/core/theme/app_theme.h"

#include <QPalette>
#include <QWidget>

namespace kavro {

namespace {

QString css(const QColor& color) { return color.name(QColor::HexRgb); }

}  // namespace

void AppTheme::apply(QWidget& root) {
    QPalette palette = root.palette();
    palette.setColor(QPalette::Window, background());
    palette.setColor(QPalette::WindowText, onSurface());
    palette.setColor(QPalette::Base, QColor(Qt::white));
    palette.setColor(QPalette::AlternateBase, surface());
    palette.setColor(QPalette::Text, onSurface());
    palette.setColor(QPalette::Button, surface());
    palette.setColor(QPalette::ButtonText, primary());
    palette.setColor(QPalette::Highlight, primary());
    palette.setColor(QPalette::HighlightedText, onPrimary());
    palette.setColor(QPalette::PlaceholderText, onSurfaceVariant());
    palette.setColor(QPalette::ToolTipBase, inverseSurface());
    palette.setColor(QPalette::ToolTipText, onInverseSurface());
    root.setPalette(palette);
    root.setStyleSheet(styleSheet());
}

QString AppTheme::styleSheet() {
    // Object names and dynamic properties pick the shapes: card="true", filled="true", muted="true".
    return QStringLiteral(
               "QLineEdit { background: white; border: 1px solid %1; border-radius: %2px; padding: 8px 12px; }"
               "QLineEdit:focus { border: 2px solid %3; }"
               "QFrame[card=\"true\"] { background: white; border: 1px solid %4; border-radius: %5px; }"
               "QPushButton[filled=\"true\"] { background: %3; color: %6; border: none;"
               " border-radius: %7px; padding: 10px 20px; font-weight: 600; }"
               "QPushButton[filled=\"true\"]:pressed { background: %8; }"
               "QDialog { background: %9; }"
               "QLabel[muted=\"true\"] { color: %10; }"
               "QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }")
        .arg(css(fieldOutline()))
        .arg(fieldRadius)
        .arg(css(primary()))
        .arg(css(cardOutline()))
        .arg(cardRadius)
        .arg(css(onPrimary()))
        .arg(buttonRadius)
        .arg(css(primary().darker(120)))
        .arg(css(dialogBackground()))
        .arg(css(onSurfaceVariant()));
}

}  // namespace kavro
