#include "ui/core/theme/app_theme.h"

#include <QPalette>
#include <QWidget>
#include <utility>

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
    // Object names and dynamic properties pick the shapes: card="true", filled="true", muted="true",
    // nav="true" (a page's entry in the rail or the drawer).
    //
    // Buttons keep a transparent border of the focus ring's width at all times, so the ring that
    // marks the keyboard focus changes no size. Push buttons paint their fill inside that border,
    // which leaves a thin light gap between the fill and the ring.
    const QString sheet = QStringLiteral(
        "QLineEdit { background: white; border: 1px solid {fieldOutline}; border-radius: {fieldRadius}px;"
        " padding: 8px 12px; }"
        "QLineEdit:focus { border: 2px solid {primary}; }"
        "QFrame[card=\"true\"] { background: white; border: 1px solid {cardOutline}; border-radius: {cardRadius}px; }"
        "QPushButton { background: {surfaceContainer}; color: {primary}; border: 3px solid transparent;"
        " background-clip: padding; border-radius: {buttonOuterRadius}px; padding: 7px 17px; font-weight: 600; }"
        "QPushButton:hover { background: {cardOutline}; }"
        "QPushButton[filled=\"true\"] { background: {primary}; color: {onPrimary}; }"
        "QPushButton[filled=\"true\"]:hover { background: {primaryHover}; }"
        "QPushButton[filled=\"true\"]:pressed { background: {primaryPressed}; }"
        "QPushButton:disabled, QPushButton[filled=\"true\"]:disabled { background: {surfaceContainer};"
        " color: {onSurfaceVariant}; }"
        "QPushButton:focus { border-color: {focusRing}; }"
        "QPushButton[segment=\"true\"] { background: white; color: {onSurfaceVariant}; border-color: {cardOutline};"
        " border-width: 1px; padding: 9px 12px; }"
        "QPushButton[segment=\"true\"]:checked { background: {primaryContainer}; color: {onPrimaryContainer}; }"
        "QPushButton[segment=\"true\"]:focus { border: 3px solid {focusRing}; padding: 7px 10px; }"
        "QToolButton[autoRaise=\"true\"] { background: transparent; border: 2px solid transparent;"
        " border-radius: 10px; padding: 4px; }"
        "QToolButton[autoRaise=\"true\"]:hover { background: {surfaceContainer}; }"
        "QToolButton[nav=\"true\"] { border-radius: 16px; padding: 4px 10px; text-align: left; }"
        "QToolButton[nav=\"true\"]:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
        " font-weight: 600; }"
        "QToolButton[nav=\"true\"]:hover:!checked { background: {surfaceContainer}; }"
        "QToolButton[autoRaise=\"true\"]:focus { border-color: {focusRing}; }"
        // Tooltips are windows of their own; the toolkit styles them from the sheet of the widget
        // that shows them, and so from this one.
        "QToolTip { background: {inverseSurface}; color: {onInverseSurface}; border: none;"
        " border-radius: 4px; padding: 4px 8px; }"
        "QDialog { background: {dialogBackground}; }"
        "QLabel[muted=\"true\"] { color: {onSurfaceVariant}; }"
        "QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }");
    const std::pair<const char*, QString> values[] = {
        // The fill inside the 3-pixel border keeps the buttons' own radius.
        {"{buttonOuterRadius}", QString::number(buttonRadius + 3)},
        {"{fieldOutline}", css(fieldOutline())},
        {"{fieldRadius}", QString::number(fieldRadius)},
        {"{cardOutline}", css(cardOutline())},
        {"{cardRadius}", QString::number(cardRadius)},
        {"{surfaceContainer}", css(surfaceContainer())},
        {"{onPrimaryContainer}", css(onPrimaryContainer())},
        {"{primaryContainer}", css(primaryContainer())},
        {"{primaryHover}", css(primary().lighter(112))},
        {"{primaryPressed}", css(primary().darker(120))},
        {"{onPrimary}", css(onPrimary())},
        {"{primary}", css(primary())},
        {"{onSurfaceVariant}", css(onSurfaceVariant())},
        {"{focusRing}", css(focusRing())},
        {"{dialogBackground}", css(dialogBackground())},
        {"{inverseSurface}", css(inverseSurface())},
        {"{onInverseSurface}", css(onInverseSurface())},
    };
    QString result = sheet;
    for (const auto& [name, value] : values) result.replace(QLatin1String(name), value);
    return result;
}

}  // namespace kavro
