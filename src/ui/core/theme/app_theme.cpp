/*
 * Turns the theme's colour accessors into a palette, a style sheet and a few per-widget touches.
 * apply installs the proxy style and the palette application-wide when a QApplication exists, then
 * puts the same palette and the sheet on the given root. styleSheet fills a text template whose
 * {name} placeholders are swapped for colours, radii and paths to chevron PNGs. arrowImage paints
 * those PNGs once into a temporary folder, and dressCalendar reuses one of them for the calendar's
 * month buttons. setRole changes a dynamic property that the sheet's selectors match on, and
 * repolishes the widget so the matching rule takes effect.
 */
#include "ui/core/theme/app_theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QToolButton>
#include <QTransform>
#include <QWidget>
#include <utility>

#include "ui/core/theme/app_style.h"

namespace kavro {

namespace {

// Gives #rrggbb with the alpha dropped, so a translucent colour cannot pass through here; the
// tints in the table below are written as rgba() literals instead.
QString css(const QColor& color) { return color.name(QColor::HexRgb); }

// The arrows of drop-downs and spin boxes as image files, which is all a style sheet can draw
// there: made once in a private temporary folder that goes with the process.
QString arrowImage(bool down, bool enabled) {
    // Created on the first call, thread-safely as a function-local static, and removed with its
    // files when statics are destroyed at exit, since QTemporaryDir deletes itself by default.
    static QTemporaryDir folder;
    // One of four files, chevron-down-on through chevron-up-off, one for each direction and
    // enabled state.
    const QString file = folder.filePath(QStringLiteral("chevron-%1-%2.png")
                                             .arg(down ? QStringLiteral("down") : QStringLiteral("up"),
                                                  enabled ? QStringLiteral("on") : QStringLiteral("off")));
    // Painted only if the file does not exist yet, so later calls just return the path and the
    // colours stay as they were at the first call.
    if (!QFileInfo::exists(file)) {
        // Drawn at 32 px with a 4 px pen and shown at 14 or 16 px, so it is always scaled down
        // where it appears.
        constexpr int size = 32;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Cleared first, as a new QImage's pixels are uninitialised.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(enabled ? AppTheme::onSurfaceVariant() : AppTheme::disabledText(), 4, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        // For down, a lift of 4 gives (8,12), (16,20), (24,12): a V with its tip at the bottom. Up
        // negates the lift and the tip is at the top.
        const qreal lift = down ? 4 : -4;
        QPainterPath chevron;
        chevron.moveTo(8, 16 - lift);
        chevron.lineTo(16, 16 + lift);
        chevron.lineTo(24, 16 - lift);
        painter.drawPath(chevron);
        // The painter is ended before saving so the image is no longer being painted on when it is
        // written.
        painter.end();
        // If saving fails the file stays absent, so the next call paints and tries again.
        image.save(file);
    }
    return file;
}

}  // namespace

// Starts from the root's current palette, so roles not set below keep their values.
void AppTheme::apply(QWidget& root) {
    QPalette palette = root.palette();
    palette.setColor(QPalette::Window, background());
    palette.setColor(QPalette::WindowText, onSurface());
    // Base (the fill of inputs and views) is plain white, matching the sheet's white fields and
    // lists; surface goes to alternate rows.
    palette.setColor(QPalette::Base, QColor(Qt::white));
    palette.setColor(QPalette::AlternateBase, surface());
    palette.setColor(QPalette::Text, onSurface());
    palette.setColor(QPalette::Button, surface());
    // Button text takes the primary colour, the same as the tonal buttons' text in the sheet.
    palette.setColor(QPalette::ButtonText, primary());
    palette.setColor(QPalette::Highlight, primary());
    palette.setColor(QPalette::HighlightedText, onPrimary());
    palette.setColor(QPalette::PlaceholderText, onSurfaceVariant());
    // Tooltips use the inverse surface pair, as the sheet's QToolTip rule does.
    palette.setColor(QPalette::ToolTipBase, inverseSurface());
    palette.setColor(QPalette::ToolTipText, onInverseSurface());
    // Pop-ups of drop-downs, menus and tooltips are windows of their own: the application's palette
    // and style are theirs. The style first, so that the sheet draws over it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        // The cast check keeps repeated calls from installing a second style;
        // QApplication::setStyle takes ownership of the one it is given.
        if (qobject_cast<AppStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new AppStyle);
        QApplication::setPalette(palette);
    }
    // The root gets the palette whether or not the application-wide branch ran, and its children
    // inherit it.
    root.setPalette(palette);
    // The sheet goes on last, after style and palette, and cascades to every child of the root.
    root.setStyleSheet(styleSheet());
}

// Works on one calendar's own text formats and child buttons, so each calendar has to be passed in
// separately.
void AppTheme::dressCalendar(QCalendarWidget& calendar) {
    // Saturday's format is the template. Once coloured onSurface and set on both weekend days,
    // weekends read like weekdays instead of in the widget's own weekend colour.
    QTextCharFormat weekend = calendar.weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(onSurface());
    calendar.setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar.setWeekdayTextFormat(Qt::Sunday, weekend);
    // The header row of day names gets the muted colour on white, matching the white navigation
    // bar in the sheet.
    QTextCharFormat header = calendar.headerTextFormat();
    header.setForeground(onSurfaceVariant());
    header.setBackground(Qt::white);
    calendar.setHeaderTextFormat(header);
    // Finds a month button by its object name and gives it the enabled down chevron turned on its
    // side. If no child has that name, the calendar keeps its own icon.
    const auto arrow = [&calendar](const char* name, bool back) {
        auto* button = calendar.findChild<QToolButton*>(QString::fromLatin1(name));
        if (button == nullptr) return;
        // Rotating the downward V by 90 degrees points its tip left for the previous month, and by
        // −90 points it right for the next. The 32 px image is shown at 16 px.
        QPixmap pixmap(
            QPixmap::fromImage(QImage(arrowImage(true, true)).transformed(QTransform().rotate(back ? 90 : -90))));
        button->setIcon(QIcon(pixmap));
        button->setIconSize(QSize(16, 16));
    };
    // These object names are those of QCalendarWidget's internal navigation children.
    arrow("qt_calendar_prevmonth", true);
    arrow("qt_calendar_nextmonth", false);
}

// Sets a property that sheet selectors such as [filled="true"] match on. A widget not yet polished
// needs nothing more, as its first polish reads the property. One already polished is unpolished
// and polished again so the sheet re-matches, then repainted.
void AppTheme::setRole(QWidget& widget, const char* role, const QVariant& value) {
    widget.setProperty(role, value);
    if (widget.testAttribute(Qt::WA_WState_Polished)) {
        widget.style()->unpolish(&widget);
        widget.style()->polish(&widget);
        widget.update();
    }
}

// Builds the sheet from a template whose {name} placeholders are filled from the table below.
// Focus states keep sizes fixed by trading border for padding: a field's 1 px border and 7/11 px
// padding become 2 px and 6/10 px, so 8 px and 12 px still lie between edge and text. In the same
// way, a drop-down's right side goes from 1 + 32 to 2 + 31.
QString AppTheme::styleSheet() {
    // Object names and dynamic properties pick the roles: card="true", filled="true" (the primary
    // action), destructive="true" (an action that deletes or cancels), flat (a text button),
    // muted="true", tone="error" or "warning" (a label's colour), cards="true" (a list of cards on
    // the page's background), segment="true", nav="true" (a page's entry in the rail or the drawer).
    //
    // Every button keeps a border of the focus ring's width at all times, in its own fill's colour,
    // so the ring that marks the keyboard focus changes no size and no shape. Fields do the same
    // with their outline.
    const QString sheet = QStringLiteral(
        "QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox { background: white;"
        " color: {onSurface}; border: 1px solid {fieldOutline}; border-radius: {fieldRadius}px; padding: 7px 11px;"
        " selection-background-color: {primaryContainer}; selection-color: {onPrimaryContainer}; }"
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus,"
        " QComboBox:on { border: 2px solid {primary}; padding: 6px 10px; }"
        "QLineEdit:read-only, QLineEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled,"
        " QComboBox:disabled { background: {surface}; color: {onSurfaceVariant}; }"
        "QComboBox { padding-right: 32px; }"
        "QComboBox:focus, QComboBox:on { padding-right: 31px; }"
        "QComboBox::drop-down, QDateTimeEdit::drop-down { subcontrol-origin: padding;"
        " subcontrol-position: center right; width: 28px; border: none; background: transparent; }"
        "QComboBox::down-arrow, QDateTimeEdit::down-arrow, QAbstractSpinBox::down-arrow { image: url({arrowDown});"
        " width: 14px; height: 14px; }"
        "QAbstractSpinBox::up-arrow { image: url({arrowUp}); width: 14px; height: 14px; }"
        "QComboBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:disabled { image: url({arrowDownOff}); }"
        "QAbstractSpinBox::up-arrow:disabled { image: url({arrowUpOff}); }"
        "QAbstractSpinBox { padding-right: 24px; }"
        "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 22px;"
        " border: none; background: transparent; }"
        "QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 3px 4px 0 0; }"
        "QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0 4px 3px 0; }"
        "QComboBox QAbstractItemView { background: white; border: 1px solid {cardOutline}; border-radius: 8px;"
        " padding: 4px; outline: 0; selection-background-color: {primaryContainer};"
        " selection-color: {onPrimaryContainer}; }"
        "QFrame[card=\"true\"] { background: white; border: 1px solid {cardOutline}; border-radius: {cardRadius}px; }"
        // Buttons: the secondary (tonal) one by default.
        "QPushButton { background: {surfaceContainer}; color: {primary}; border: 2px solid {surfaceContainer};"
        " border-radius: {buttonRadius}px; padding: 6px 16px; font-weight: 600; min-height: 20px; }"
        "QPushButton:hover { background: {cardOutline}; border-color: {cardOutline}; }"
        "QPushButton:pressed { background: {fieldOutline}; border-color: {fieldOutline}; }"
        "QPushButton[filled=\"true\"] { background: {primary}; border-color: {primary}; color: {onPrimary}; }"
        "QPushButton[filled=\"true\"]:hover { background: {primaryHover}; border-color: {primaryHover}; }"
        "QPushButton[filled=\"true\"]:pressed { background: {primaryPressed}; border-color: {primaryPressed}; }"
        "QPushButton[destructive=\"true\"] { background: {error}; border-color: {error}; color: {onError}; }"
        "QPushButton[destructive=\"true\"]:hover { background: {errorHover}; border-color: {errorHover}; }"
        "QPushButton[destructive=\"true\"]:pressed { background: {errorPressed}; border-color: {errorPressed}; }"
        "QPushButton[flat=\"true\"] { background: transparent; border-color: transparent; }"
        "QPushButton[flat=\"true\"]:hover { background: {surfaceContainer}; border-color: {surfaceContainer}; }"
        "QPushButton:disabled, QPushButton[filled=\"true\"]:disabled, QPushButton[destructive=\"true\"]:disabled"
        " { background: {surfaceContainer}; border-color: {surfaceContainer}; color: {disabledText}; }"
        "QPushButton[flat=\"true\"]:disabled { background: transparent; border-color: transparent; }"
        "QPushButton:focus { border-color: {focusRing}; }"
        "QPushButton[segment=\"true\"] { background: white; color: {onSurfaceVariant}; border: 1px solid {cardOutline};"
        " padding: 7px 11px; }"
        "QPushButton[segment=\"true\"]:hover { background: {surface}; }"
        "QPushButton[segment=\"true\"]:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
        " border-color: {primaryContainer}; }"
        "QPushButton[segment=\"true\"]:focus { border: 2px solid {focusRing}; padding: 6px 10px; }"
        "QToolButton[autoRaise=\"true\"] { background: transparent; border: 2px solid transparent;"
        " border-radius: 10px; padding: 4px; }"
        "QToolButton[autoRaise=\"true\"]:hover { background: {surfaceContainer}; }"
        "QToolButton[nav=\"true\"] { border-radius: 16px; padding: 4px 10px; text-align: left; }"
        "QToolButton[nav=\"true\"]:checked { background: {primaryContainer}; color: {onPrimaryContainer};"
        " font-weight: 600; }"
        "QToolButton[nav=\"true\"]:hover:!checked { background: {surfaceContainer}; }"
        "QToolButton[autoRaise=\"true\"]:focus { border-color: {focusRing}; }"
        // Check boxes and radio buttons: the marks are the style's; the text and spacing are here.
        "QCheckBox, QRadioButton { spacing: 10px; color: {onSurface}; }"
        "QCheckBox:disabled, QRadioButton:disabled { color: {disabledText}; }"
        // Lists and tables: white, outlined, the selection in the theme's container colour.
        "QAbstractItemView { background: white; color: {onSurface}; border: 1px solid {cardOutline};"
        " border-radius: {fieldRadius}px; outline: 0; selection-background-color: {primaryContainer};"
        " selection-color: {onPrimaryContainer}; alternate-background-color: {surface}; }"
        "QAbstractItemView:focus { border-color: {primary}; }"
        "QListView::item { padding: 4px 8px; border-radius: 8px; }"
        "QListView::item:hover { background: {surface}; }"
        "QListView::item:selected { background: {primaryContainer}; color: {onPrimaryContainer}; }"
        "QAbstractItemView[cards=\"true\"], QAbstractItemView[cards=\"true\"]:focus { background: transparent;"
        " border: none; }"
        "QAbstractItemView[cards=\"true\"]::item, QAbstractItemView[cards=\"true\"]::item:hover,"
        " QAbstractItemView[cards=\"true\"]::item:selected { background: transparent; padding: 0; }"
        "QHeaderView::section { background: {surface}; color: {onSurfaceVariant}; border: none;"
        " border-bottom: 1px solid {cardOutline}; padding: 6px 8px; font-weight: 600; }"
        "QTableView::item { padding: 0 6px; }"
        "QTableView::item:selected { background: {primaryContainer}; color: {onPrimaryContainer}; }"
        // Calendars.
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; border-bottom: 1px solid"
        " {cardOutline}; }"
        "QCalendarWidget QToolButton { color: {onSurface}; background: transparent; border: none;"
        " border-radius: 8px; padding: 4px 8px; font-weight: 600; }"
        "QCalendarWidget QToolButton:hover { background: {surfaceContainer}; }"
        "QCalendarWidget QToolButton::menu-indicator { image: none; }"
        "QCalendarWidget QAbstractItemView { border: none; border-radius: 0; }"
        "QCalendarWidget QAbstractItemView:enabled { color: {onSurface}; selection-background-color: {primary};"
        " selection-color: {onPrimary}; }"
        "QCalendarWidget QAbstractItemView:disabled { color: {disabledText}; }"
        "QCalendarWidget QSpinBox { padding: 2px 24px 2px 6px; }"
        // Menus.
        "QMenu { background: white; border: 1px solid {cardOutline}; border-radius: 8px; padding: 4px; }"
        "QMenu::item { padding: 8px 16px; border-radius: 6px; color: {onSurface}; }"
        "QMenu::item:selected { background: {surfaceContainer}; }"
        "QMenu::item:disabled { color: {disabledText}; }"
        "QMenu::separator { height: 1px; background: {cardOutline}; margin: 4px 8px; }"
        // Scroll bars: a slim rounded handle on a clear track, no arrows.
        "QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }"
        "QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }"
        "QScrollBar::handle { background: {scrollHandle}; border-radius: 4px; }"
        "QScrollBar::handle:vertical { min-height: 32px; margin: 0 2px; }"
        "QScrollBar::handle:horizontal { min-width: 32px; margin: 2px 0; }"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: {onSurfaceVariant}; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QProgressBar { background: {surfaceContainer}; border: none; border-radius: 3px; max-height: 6px; }"
        "QProgressBar::chunk { background: {primary}; border-radius: 3px; }"
        // Tooltips are windows of their own; the toolkit styles them from the sheet of the widget
        // that shows them, and so from this one.
        "QToolTip { background: {inverseSurface}; color: {onInverseSurface}; border: none;"
        " border-radius: 4px; padding: 4px 8px; }"
        "QDialog { background: {dialogBackground}; }"
        "QLabel[muted=\"true\"] { color: {onSurfaceVariant}; }"
        "QLabel[tone=\"error\"] { color: {error}; }"
        "QLabel[tone=\"warning\"] { color: {warning}; }"
        "QFrame[divider=\"true\"] { background: {cardOutline}; border: none; }"
        "QLabel[tile=\"container\"] { background: {primaryContainer}; border-radius: 12px; }"
        "QLabel[tile=\"tint\"] { background: {primaryTint}; border-radius: 12px; }"
        "QLabel[avatar=\"true\"] { background: {primaryContainer}; border-radius: 18px; }"
        "QFrame[notice=\"true\"], QLabel[notice=\"true\"] { background: {noticeTint}; border-radius: 12px; }"
        "QLabel[notice=\"true\"] { padding: 12px; }"
        "QLabel[notice=\"error\"] { background: {errorTint}; color: {error}; border-radius: 12px;"
        " padding: 12px 16px; }"
        "QFrame[chip=\"true\"] { background: {primaryContainer}; border-radius: 12px; }"
        "QFrame[panel=\"true\"] { background: {surface}; }"
        "QToolButton[tonal=\"true\"] { background: {primaryContainer}; border: 2px solid {primaryContainer};"
        " border-radius: 12px; padding: 6px; }"
        "QToolButton[tonal=\"true\"]:focus { border-color: {focusRing}; }"
        "QProgressBar[tone=\"error\"]::chunk { background: {error}; }"
        "QProgressBar[tone=\"warning\"]::chunk { background: {warning}; }"
        "QLineEdit[echoMode=\"2\"] { lineedit-password-character: 8226; }"
        "QTableView::item { border-bottom: 1px solid {cardOutline}; }"
        // The snack bar: the inverse surface, or the error colour for a refusal.
        "QFrame#snackBar { background: {inverseSurface}; border-radius: 4px; }"
        "QFrame#snackBar[error=\"true\"] { background: {error}; }"
        "QFrame#snackBar QLabel { color: {onInverseSurface}; }"
        "QFrame#snackBar[error=\"true\"] QLabel { color: {onError}; }"
        "QFrame#snackBar QPushButton { background: transparent; border-color: transparent;"
        " color: {primaryContainer}; font-weight: bold; }"
        "QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; border: none; }");
    // Each key includes both braces, so no key occurs inside another ("{primary}" is not found in
    // "{onPrimary}" or "{primaryContainer}") and the order of entries does not change the result.
    // Hover shades are derived with lighter (112 for primary, 115 for error) and pressed shades
    // with darker(120). Building this table calls arrowImage four times, so all chevron files have
    // been written by the time the sheet is returned.
    const std::pair<const char*, QString> values[] = {
        // The fill inside the 3-pixel border keeps the buttons' own radius.
        {"{buttonRadius}", QString::number(buttonRadius)},
        {"{fieldOutline}", css(fieldOutline())},
        {"{fieldRadius}", QString::number(fieldRadius)},
        {"{cardOutline}", css(cardOutline())},
        {"{cardRadius}", QString::number(cardRadius)},
        {"{surfaceContainer}", css(surfaceContainer())},
        {"{onPrimaryContainer}", css(onPrimaryContainer())},
        {"{onSurface}", css(onSurface())},
        {"{surface}", css(surface())},
        {"{error}", css(error())},
        {"{onError}", css(onError())},
        {"{errorHover}", css(error().lighter(115))},
        {"{errorPressed}", css(error().darker(120))},
        {"{warning}", css(warning())},
        {"{arrowDown}", arrowImage(true, true)},
        {"{arrowUp}", arrowImage(false, true)},
        {"{arrowDownOff}", arrowImage(true, false)},
        {"{arrowUpOff}", arrowImage(false, false)},
        {"{primaryTint}", QStringLiteral("rgba(19, 108, 90, 31)")},
        {"{noticeTint}", QStringLiteral("rgba(255, 218, 214, 110)")},
        {"{errorTint}", css(error().lighter(190))},
        {"{disabledText}", css(disabledText())},
        {"{scrollHandle}", css(fieldOutline().darker(112))},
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
    // Each placeholder is replaced at every occurrence; text in the sheet that matches no key is
    // left as written.
    QString result = sheet;
    for (const auto& [name, value] : values) result.replace(QLatin1String(name), value);
    return result;
}

}  // namespace kavro
