#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

class QCalendarWidget;
class QWidget;

namespace kavro {

// The program's only theme: a light scheme grown from the dark green seed #136C5A, white
// filled text fields, flat outlined cards and rounded buttons and dialogs.
class AppTheme {
public:
    static QColor seed() { return QColor(0x13, 0x6C, 0x5A); }
    static QColor primary() { return QColor(0x13, 0x6C, 0x5A); }
    static QColor onPrimary() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor primaryContainer() { return QColor(0xA6, 0xF2, 0xDA); }
    static QColor onPrimaryContainer() { return QColor(0x00, 0x20, 0x18); }
    static QColor error() { return QColor(0xBA, 0x1A, 0x1A); }
    static QColor onError() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor surface() { return QColor(0xF7, 0xF8, 0xF6); }
    static QColor background() { return QColor(0xF4, 0xF6, 0xF3); }
    static QColor onSurface() { return QColor(0x19, 0x1C, 0x1B); }
    static QColor onSurfaceVariant() { return QColor(0x3F, 0x49, 0x45); }
    static QColor surfaceContainer() { return QColor(0xE6, 0xEC, 0xE8); }
    static QColor inverseSurface() { return QColor(0x2D, 0x31, 0x30); }
    static QColor onInverseSurface() { return QColor(0xEF, 0xF1, 0xEF); }
    static QColor fieldOutline() { return QColor(0xD8, 0xDE, 0xD9); }
    static QColor cardOutline() { return QColor(0xE2, 0xE7, 0xE3); }
    static QColor dialogBackground() { return QColor(0xFA, 0xFB, 0xF9); }
    // Amber for what needs attention soon: a deadline near, stock running out.
    static QColor warning() { return QColor(0xB2, 0x6A, 0x00); }
    static QColor disabledText() { return QColor(0x8A, 0x93, 0x8F); }
    // The ring around the control that has the keyboard focus: dark enough on white, on the
    // light surfaces and on the filled buttons' green alike.
    static QColor focusRing() { return onPrimaryContainer(); }

    static constexpr int fieldRadius = 12;
    static constexpr int cardRadius = 16;
    static constexpr int buttonRadius = 12;

    // Gives the widget and everything below it (dialogs with it as parent included) the theme, and
    // the application the style and the palette its pop-ups and tooltips take.
    static void apply(QWidget& root);
    static QString styleSheet();
    // Gives a widget one of the theme's roles (filled, destructive, muted, tone, cards, ...): a
    // property the style sheet picks, set again on a widget already shown.
    static void setRole(QWidget& widget, const char* role, const QVariant& value = true);
    // What a style sheet cannot reach in a calendar: the weekend days' colour and the month arrows.
    static void dressCalendar(QCalendarWidget& calendar);
};

}  // namespace kavro
