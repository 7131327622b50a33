/*
 * Paints the indicators a style sheet cannot reach and sets a few metrics, on top of the Fusion
 * style. drawPrimitive takes the check box, item-view check, radio and up/down arrow primitives
 * and hands each to one of three free painting helpers. It wraps each call in save and restore so
 * the antialiasing, pen and brush it sets do not leak into later drawing; every other primitive
 * falls through to Fusion. pixelMetric gives those indicators their size and dialogs their
 * margins, and styleHint turns off the menu-like drop-down list.
 */
#include "ui/core/theme/app_style.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/core/theme/app_theme.h"

namespace kavro {

namespace {

// Grey for disabled marks: the field outline darkened by a factor of 115, so it follows that theme
// colour.
QColor disabledColour() { return AppTheme::fieldOutline().darker(115); }

// Draws a filled square with a mark when checked or partly checked, and otherwise an outline on
// white; when both flags are set, the partial dash wins. The tick's points are fractions of the
// square, so for an 18 px box (a 16 px square) it runs from (3.5, 8.3) to (6.7, 11.5) to (12.5,
// 4.8), measured from the square's top-left.
void drawCheck(QPainter* painter, const QRectF& box, bool checked, bool partly, bool enabled) {
    const QColor accent = enabled ? AppTheme::primary() : disabledColour();
    const QRectF square = box.adjusted(1, 1, -1, -1);
    if (checked || partly) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawRoundedRect(square, 4, 4);
        QPen mark(AppTheme::onPrimary(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const qreal w = square.width();
        const qreal h = square.height();
        if (partly) {
            painter->drawLine(QPointF(square.left() + w * 0.25, square.center().y()),
                              QPointF(square.right() - w * 0.25, square.center().y()));
        } else {
            QPainterPath tick;
            tick.moveTo(square.left() + w * 0.22, square.top() + h * 0.52);
            tick.lineTo(square.left() + w * 0.42, square.top() + h * 0.72);
            tick.lineTo(square.left() + w * 0.78, square.top() + h * 0.30);
            painter->drawPath(tick);
        }
        return;
    }
    painter->setPen(QPen(enabled ? AppTheme::onSurfaceVariant() : disabledColour(), 2));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// The ring is primary only when checked. The inner dot is inset 27% on each side, so the 15 px
// circle of an 18 px box gets a dot about 6.9 px across.
void drawRadio(QPainter* painter, const QRectF& box, bool checked, bool enabled) {
    const QColor accent = enabled ? (checked ? AppTheme::primary() : AppTheme::onSurfaceVariant()) : disabledColour();
    const QRectF circle = box.adjusted(1.5, 1.5, -1.5, -1.5);
    painter->setPen(QPen(accent, 2));
    painter->setBrush(Qt::white);
    painter->drawEllipse(circle);
    if (!checked) return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(accent);
    const qreal inset = circle.width() * 0.27;
    painter->drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
}

// Draws a V half as wide as the box's shorter side. For a 20×16 box, half is 4 and lift is 2, so a
// down arrow goes (−4,−2), (0,+2), (+4,−2) about the centre, tip at the bottom; up negates the
// lift.
void drawChevron(QPainter* painter, const QRectF& box, bool enabled, bool down) {
    const qreal size = std::min(box.width(), box.height()) * 0.5;
    const QPointF centre = box.center();
    QPen pen(enabled ? AppTheme::onSurfaceVariant() : disabledColour(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal half = size / 2;
    const qreal lift = down ? half / 2 : -half / 2;
    QPainterPath chevron;
    chevron.moveTo(centre.x() - half, centre.y() - lift);
    chevron.lineTo(centre.x(), centre.y() + lift);
    chevron.lineTo(centre.x() + half, centre.y() - lift);
    painter->drawPath(chevron);
}

}  // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("kavroStyle"));
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const bool enabled = (option->state & State_Enabled) != 0;
    switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck: {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // Item-view check rects can be any size, so an 18 px square is centred in option->rect
            // rather than filling it.
            const QRect box(option->rect.center().x() - indicatorSize / 2,
                            option->rect.center().y() - indicatorSize / 2, indicatorSize, indicatorSize);
            drawCheck(painter, box, (option->state & State_On) != 0, (option->state & State_NoChange) != 0, enabled);
            painter->restore();
            return;
        }
        case PE_IndicatorRadioButton: {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // The radio rect is used as given; its size comes from the exclusive indicator metrics
            // returned by pixelMetric.
            drawRadio(painter, option->rect, (option->state & State_On) != 0, enabled);
            painter->restore();
            return;
        }
        case PE_IndicatorArrowDown:
        case PE_IndicatorArrowUp: {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            drawChevron(painter, option->rect, enabled, element == PE_IndicatorArrowDown);
            painter->restore();
            return;
        }
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    // A list laid over its box the way a menu is (the base style's way) takes the box's padding
    // from the style sheet as a margin above and below its items that its height leaves out: it
    // opened 12 px short, the last item cut in half, and as tall as all its items however many.
    // A plain list under the box is as high as its items, up to the box's ten, and then scrolls.
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return indicatorSize;
        case PM_LayoutLeftMargin:
        case PM_LayoutTopMargin:
        case PM_LayoutRightMargin:
            // Applies only when the asking widget is a QDialog; for any other widget, or none, the
            // base style's value is returned.
            if (qobject_cast<const QDialog*>(widget) != nullptr) return dialogMargin;
            break;
        case PM_LayoutBottomMargin:
            if (qobject_cast<const QDialog*>(widget) != nullptr) return dialogBottomMargin;
            break;
        default:
            break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace kavro
