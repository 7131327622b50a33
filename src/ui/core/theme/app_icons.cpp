/*
 * Draws the program's icons in code from vector paths. glyph builds the paths of one Kind on a 24
 * × 24 grid, and paint renders them at a given pixel size, either outlined or filled with the
 * inner lines cut out. DrawnIcon is an icon engine that calls paint only when Qt first asks for a
 * size and mode, and it keeps each pixmap it draws. AppIcons::icon keeps one such icon for each
 * kind, fill and colour in a static hash, so every screen that asks for the same icon shares the
 * same drawn pixmaps.
 */
#include "ui/core/theme/app_icons.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace kavro {

namespace {

// An icon on a 24 × 24 grid: closed shapes, the lines drawn on or beside them, and holes.
struct Glyph {
    // Closed shapes; they are always stroked, and they are also filled in the filled variant.
    QPainterPath body;
    // Strokes that are never filled; in the filled variant, the parts of them that lie over the
    // body are cleared out of the fill.
    QPainterPath lines;
    // Areas that the filled variant clears to transparent and the outlined variant strokes as
    // rings.
    QPainterPath holes;
};

// Shared by calendar and calendarOff: a frame from y 5 to 21, a header line at y 10, and two
// binding rings from y 3 to 7 that cross the top edge of the frame.
void drawCalendar(QPainterPath& body, QPainterPath& lines) {
    body.addRoundedRect(3, 5, 18, 16, 2, 2);
    lines.moveTo(3, 10);
    lines.lineTo(21, 10);
    lines.moveTo(8, 3);
    lines.lineTo(8, 7);
    lines.moveTo(16, 3);
    lines.lineTo(16, 7);
}

// Builds the paths afresh on each call; this stays cheap because DrawnIcon calls paint only once
// for each size and mode it keeps.
Glyph glyph(AppIcons::Kind kind) {
    using Kind = AppIcons::Kind;
    Glyph g;
    // These references alias the result's paths, so each case writes straight into g; holes are
    // reached through g.holes itself.
    QPainterPath& p = g.body;
    QPainterPath& l = g.lines;
    // A Kind value that no case names leaves all three paths empty, and the icon then draws as
    // fully transparent.
    switch (kind) {
        case Kind::dashboard:
            // Four tiles of unequal heights whose columns and rows leave a 2-unit gap between
            // them.
            p.addRoundedRect(3, 3, 8, 10, 1.5, 1.5);
            p.addRoundedRect(13, 3, 8, 6, 1.5, 1.5);
            p.addRoundedRect(3, 15, 8, 6, 1.5, 1.5);
            p.addRoundedRect(13, 11, 8, 10, 1.5, 1.5);
            break;
        case Kind::pointOfSale:
            // A display at the top, a short neck, and a trapezoid base that closeSubpath closes
            // along its bottom edge; a key line lies on the base.
            p.addRoundedRect(5, 2.5, 14, 7.5, 1.5, 1.5);
            p.addRect(10.5, 10, 3, 3);
            p.moveTo(4, 13);
            p.lineTo(20, 13);
            p.lineTo(21.5, 21.5);
            p.lineTo(2.5, 21.5);
            p.closeSubpath();
            l.moveTo(7, 17);
            l.lineTo(17, 17);
            break;
        case Kind::box:
            // A hexagonal outline; the lines draw the inner edges of the top faces and the front
            // corner.
            p.moveTo(12, 2.5);
            p.lineTo(21, 7);
            p.lineTo(21, 17);
            p.lineTo(12, 21.5);
            p.lineTo(3, 17);
            p.lineTo(3, 7);
            p.closeSubpath();
            l.moveTo(3, 7);
            l.lineTo(12, 11.5);
            l.lineTo(21, 7);
            l.moveTo(12, 11.5);
            l.lineTo(12, 21.5);
            break;
        case Kind::document:
            p.moveTo(6, 2.5);
            p.lineTo(14, 2.5);
            p.lineTo(19, 7.5);
            p.lineTo(19, 21.5);
            p.lineTo(6, 21.5);
            p.closeSubpath();
            l.moveTo(9, 13);
            l.lineTo(16, 13);
            l.moveTo(9, 17);
            l.lineTo(16, 17);
            break;
        case Kind::shelf:
            p.addRect(3, 3, 18, 18);
            l.moveTo(3, 9);
            l.lineTo(21, 9);
            l.moveTo(3, 15);
            l.lineTo(21, 15);
            break;
        case Kind::lorry:
            p.addRect(2, 6, 12, 10);
            p.moveTo(14, 9);
            p.lineTo(18.5, 9);
            p.lineTo(22, 12.5);
            p.lineTo(22, 16);
            p.lineTo(14, 16);
            p.closeSubpath();
            // The wheels reach from y 16 to 20 and so overlap the cab's bottom edge; the winding
            // fill set below merges them with it.
            p.addEllipse(QPointF(7, 18), 2, 2);
            p.addEllipse(QPointF(18, 18), 2, 2);
            break;
        case Kind::people:
            p.addEllipse(QPointF(9, 8), 3.5, 3.5);
            p.addEllipse(QPointF(17, 9), 2.5, 2.5);
            p.moveTo(2.5, 20);
            // The torso is a curve from (2.5, 20) to (15.5, 20) with both control points at y 13,
            // and closeSubpath then closes it along the bottom.
            p.cubicTo(2.5, 13, 15.5, 13, 15.5, 20);
            p.closeSubpath();
            l.moveTo(15, 14.5);
            // The second figure's shoulder is an open line rather than a body, so it is never
            // filled.
            l.cubicTo(19, 13.5, 21.5, 16, 21.5, 20);
            l.lineTo(17, 20);
            break;
        case Kind::savings:
            p.addRoundedRect(5, 7, 14, 14, 4, 4);
            p.addRoundedRect(7, 3, 10, 4, 1, 1);
            l.moveTo(12, 11);
            l.lineTo(12, 17);
            break;
        case Kind::receipt:
            p.moveTo(5, 2.5);
            p.lineTo(19, 2.5);
            p.lineTo(19, 21.5);
            p.lineTo(16.5, 20);
            p.lineTo(14, 21.5);
            p.lineTo(12, 20);
            p.lineTo(10, 21.5);
            p.lineTo(7.5, 20);
            p.lineTo(5, 21.5);
            p.closeSubpath();
            l.moveTo(8, 8);
            l.lineTo(16, 8);
            l.moveTo(8, 12);
            l.lineTo(16, 12);
            break;
        case Kind::barChart:
            p.addRect(4, 12, 4, 8);
            p.addRect(10, 5, 4, 15);
            p.addRect(16, 9, 4, 11);
            break;
        case Kind::badge:
            p.addRoundedRect(3, 6, 18, 15, 2, 2);
            p.addRect(10, 3, 4, 5);
            l.addEllipse(QPointF(9, 13), 2, 2);
            l.moveTo(14, 12);
            l.lineTo(18, 12);
            l.moveTo(14, 16);
            l.lineTo(18, 16);
            break;
        case Kind::gear:
            // Eight teeth, each a 3.2 × 4 rectangle lying between radius 6 and 10 above the
            // origin. The transform first rotates a tooth by 45° times i about the origin and then
            // moves it to the centre (12, 12); the inner end of each tooth overlaps the 6.5 disc.
            for (int i = 0; i < 8; ++i) {
                QPainterPath tooth;
                tooth.addRect(-1.6, -10, 3.2, 4);
                QTransform t;
                t.translate(12, 12);
                t.rotate(45.0 * i);
                p.addPath(t.map(tooth));
            }
            p.addEllipse(QPointF(12, 12), 6.5, 6.5);
            // The axle hole is cleared in the filled variant and drawn as a ring in the outlined
            // one.
            g.holes.addEllipse(QPointF(12, 12), 3, 3);
            break;
        case Kind::lock:
            p.addRoundedRect(5, 10, 14, 11, 2, 2);
            l.moveTo(8, 10);
            l.lineTo(8, 7);
            // The shackle is a line rather than a body, so the filled variant fills only the
            // lock's case.
            l.cubicTo(8, 2, 16, 2, 16, 7);
            l.lineTo(16, 10);
            break;
        case Kind::login:
            // Icons made only of lines have an empty body, so there is nothing to fill or clip,
            // and their two variants draw alike.
            l.moveTo(13, 3);
            l.lineTo(20, 3);
            l.lineTo(20, 21);
            l.lineTo(13, 21);
            l.moveTo(3, 12);
            l.lineTo(14, 12);
            l.moveTo(10, 8);
            l.lineTo(14, 12);
            l.lineTo(10, 16);
            break;
        case Kind::logout:
            l.moveTo(11, 3);
            l.lineTo(4, 3);
            l.lineTo(4, 21);
            l.lineTo(11, 21);
            l.moveTo(9, 12);
            l.lineTo(21, 12);
            l.moveTo(17, 8);
            l.lineTo(21, 12);
            l.lineTo(17, 16);
            break;
        case Kind::person:
            p.addEllipse(QPointF(12, 8), 4, 4);
            p.moveTo(4, 21);
            p.cubicTo(4, 13, 20, 13, 20, 21);
            p.closeSubpath();
            break;
        case Kind::error:
            p.addEllipse(QPointF(12, 12), 9.5, 9.5);
            l.moveTo(12, 7);
            l.lineTo(12, 13);
            l.moveTo(12, 16);
            l.lineTo(12, 17);
            break;
        case Kind::menu:
            l.moveTo(4, 7);
            l.lineTo(20, 7);
            l.moveTo(4, 12);
            l.lineTo(20, 12);
            l.moveTo(4, 17);
            l.lineTo(20, 17);
            break;
        case Kind::refresh:
            l.moveTo(19, 12);
            // The arc's rectangle spans 5 to 19, so angle 0 falls on (19, 12); moving there first
            // means arcTo adds no joining line. The arc then sweeps 300° counter-clockwise,
            // leaving the gap where the arrowhead sits.
            l.arcTo(5, 5, 14, 14, 0, 300);
            l.moveTo(19, 5);
            l.lineTo(19, 10);
            l.lineTo(14, 10);
            break;
        case Kind::undo:
            l.moveTo(9, 5);
            l.lineTo(4, 10);
            l.lineTo(9, 15);
            l.moveTo(4, 10);
            l.lineTo(14, 10);
            // The curve turns the arrow's shaft back round to run along y 20; both control points
            // at x 22 make the bend.
            l.cubicTo(22, 10, 22, 20, 14, 20);
            l.lineTo(8, 20);
            break;
        case Kind::warning:
            p.moveTo(12, 3);
            p.lineTo(22, 20.5);
            p.lineTo(2, 20.5);
            p.closeSubpath();
            l.moveTo(12, 9);
            l.lineTo(12, 14);
            l.moveTo(12, 16.5);
            l.lineTo(12, 17.5);
            break;
        case Kind::calendar:
            drawCalendar(p, l);
            break;
        case Kind::send:
            p.moveTo(3, 4);
            p.lineTo(21, 12);
            p.lineTo(3, 20);
            p.lineTo(6, 12);
            p.closeSubpath();
            l.moveTo(6, 12);
            l.lineTo(13, 12);
            break;
        case Kind::download:
            l.moveTo(12, 3);
            l.lineTo(12, 15);
            l.moveTo(7, 10);
            l.lineTo(12, 15);
            l.lineTo(17, 10);
            l.moveTo(4, 20);
            l.lineTo(20, 20);
            break;
        case Kind::coins:
            p.addEllipse(QPointF(9, 9), 6, 6);
            p.addEllipse(QPointF(15, 15), 6, 6);
            break;
        case Kind::personAdd:
            p.addEllipse(QPointF(10, 8), 4, 4);
            p.moveTo(2, 21);
            p.cubicTo(2, 13, 18, 13, 18, 21);
            p.closeSubpath();
            l.moveTo(20, 5);
            l.lineTo(20, 11);
            l.moveTo(17, 8);
            l.lineTo(23, 8);
            break;
        case Kind::edit:
            p.moveTo(4, 20);
            p.lineTo(5, 15.5);
            p.lineTo(15.5, 5);
            p.lineTo(19, 8.5);
            p.lineTo(8.5, 19);
            p.closeSubpath();
            l.moveTo(13, 7.5);
            l.lineTo(16.5, 11);
            break;
        case Kind::trash:
            p.moveTo(6, 7);
            p.lineTo(18, 7);
            p.lineTo(17, 21);
            p.lineTo(7, 21);
            p.closeSubpath();
            l.moveTo(4, 7);
            l.lineTo(20, 7);
            l.moveTo(9.5, 7);
            l.lineTo(10, 3.5);
            l.lineTo(14, 3.5);
            l.lineTo(14.5, 7);
            l.moveTo(10.5, 11);
            l.lineTo(10.5, 17);
            l.moveTo(13.5, 11);
            l.lineTo(13.5, 17);
            break;
        case Kind::shield:
            p.moveTo(12, 2.5);
            p.lineTo(20, 5.5);
            p.lineTo(20, 11);
            p.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
            p.cubicTo(7.5, 19.5, 4, 16, 4, 11);
            p.lineTo(4, 5.5);
            p.closeSubpath();
            l.moveTo(8.5, 12);
            l.lineTo(11, 14.5);
            l.lineTo(15.5, 9.5);
            break;
        case Kind::dialpad:
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column)
                    p.addEllipse(QPointF(6 + 6 * column, 5 + 5.5 * row), 1.6, 1.6);
            }
            p.addEllipse(QPointF(12, 21.5), 1.6, 1.6);
            break;
        case Kind::wallet:
            p.addRoundedRect(3, 6, 18, 14, 2, 2);
            l.moveTo(5, 6);
            l.lineTo(16, 3);
            l.lineTo(17, 6);
            // The clasp lies inside the body, so the filled variant cuts it out as an outline.
            l.addRoundedRect(14, 11, 7, 4, 1, 1);
            break;
        case Kind::play:
            p.moveTo(7, 4);
            p.lineTo(19, 12);
            p.lineTo(7, 20);
            p.closeSubpath();
            break;
        case Kind::stop:
            p.addRoundedRect(6, 6, 12, 12, 1.5, 1.5);
            break;
        case Kind::scanner:
            l.moveTo(3, 8);
            l.lineTo(3, 4);
            l.lineTo(7, 4);
            l.moveTo(17, 4);
            l.lineTo(21, 4);
            l.lineTo(21, 8);
            l.moveTo(21, 16);
            l.lineTo(21, 20);
            l.lineTo(17, 20);
            l.moveTo(7, 20);
            l.lineTo(3, 20);
            l.lineTo(3, 16);
            // The barcode bars sit at uneven spacing between the four corner brackets.
            for (const double x : {7.0, 10.0, 12.5, 16.0}) {
                l.moveTo(x, 8);
                l.lineTo(x, 16);
            }
            break;
        case Kind::payment:
        // Both kinds draw the same card.
        case Kind::card:
            p.addRoundedRect(2.5, 5, 19, 14, 2, 2);
            l.moveTo(2.5, 9.5);
            l.lineTo(21.5, 9.5);
            l.moveTo(6, 15);
            l.lineTo(10, 15);
            break;
        case Kind::cart:
            l.moveTo(2, 4);
            l.lineTo(5, 4);
            l.lineTo(7.5, 15.5);
            l.lineTo(18.5, 15.5);
            l.lineTo(21, 7);
            l.lineTo(6, 7);
            // Only the wheels are body; the frame lies off the body, so it stays drawn in both
            // variants.
            p.addEllipse(QPointF(9, 19.5), 1.6, 1.6);
            p.addEllipse(QPointF(17, 19.5), 1.6, 1.6);
            break;
        case Kind::banknotes:
            p.addRect(2.5, 6, 19, 12);
            l.addEllipse(QPointF(12, 12), 2.8, 2.8);
            l.moveTo(5.5, 9);
            // A segment 0.2 long, which the pen's round cap turns into a dot the width of the pen.
            l.lineTo(5.5, 9.2);
            l.moveTo(18.5, 15);
            l.lineTo(18.5, 15.2);
            break;
        case Kind::split:
            l.moveTo(12, 21);
            l.lineTo(12, 12);
            l.lineTo(5, 5);
            l.moveTo(12, 12);
            l.lineTo(19, 5);
            l.moveTo(5, 10);
            l.lineTo(5, 5);
            l.lineTo(10, 5);
            l.moveTo(14, 5);
            l.lineTo(19, 5);
            l.lineTo(19, 10);
            break;
        case Kind::check:
            l.moveTo(4.5, 12.5);
            l.lineTo(9.5, 17.5);
            l.lineTo(19.5, 6.5);
            break;
        case Kind::printer:
            p.addRoundedRect(3, 8, 18, 9, 2, 2);
            l.moveTo(7, 8);
            l.lineTo(7, 3);
            l.lineTo(17, 3);
            l.lineTo(17, 8);
            l.addRect(7, 13, 10, 8);
            break;
        case Kind::arrowUp:
            l.moveTo(12, 20);
            l.lineTo(12, 4);
            l.moveTo(6, 10);
            l.lineTo(12, 4);
            l.lineTo(18, 10);
            break;
        case Kind::arrowDown:
            l.moveTo(12, 4);
            l.lineTo(12, 20);
            l.moveTo(6, 14);
            l.lineTo(12, 20);
            l.lineTo(18, 14);
            break;
        case Kind::plus:
            l.moveTo(12, 5);
            l.lineTo(12, 19);
            l.moveTo(5, 12);
            l.lineTo(19, 12);
            break;
        case Kind::minus:
            l.moveTo(5, 12);
            l.lineTo(19, 12);
            break;
        case Kind::qr:
            p.addRect(3, 3, 7, 7);
            p.addRect(14, 3, 7, 7);
            p.addRect(3, 14, 7, 7);
            // Each of the three corner squares gets a 2 × 2 hole at its centre.
            g.holes.addRect(5.5, 5.5, 2, 2);
            g.holes.addRect(16.5, 5.5, 2, 2);
            g.holes.addRect(5.5, 16.5, 2, 2);
            l.moveTo(14, 14);
            l.lineTo(17, 14);
            l.moveTo(20, 14);
            l.lineTo(21, 14);
            l.moveTo(14, 17.5);
            l.lineTo(14, 21);
            l.moveTo(17.5, 17.5);
            l.lineTo(21, 17.5);
            l.lineTo(21, 21);
            l.moveTo(17.5, 21);
            l.lineTo(17.5, 21);
            break;
        case Kind::search:
            p.addEllipse(QPointF(10, 10), 6, 6);
            l.moveTo(14.5, 14.5);
            l.lineTo(20.5, 20.5);
            break;
        case Kind::close:
            l.moveTo(6, 6);
            l.lineTo(18, 18);
            l.moveTo(18, 6);
            l.lineTo(6, 18);
            break;
        case Kind::save:
            p.moveTo(4, 3.5);
            p.lineTo(17, 3.5);
            p.lineTo(20.5, 7);
            p.lineTo(20.5, 20.5);
            p.lineTo(4, 20.5);
            p.closeSubpath();
            l.addRect(8, 3.5, 7, 5);
            // The hole sits inside the body, so the filled variant shows a see-through disc.
            g.holes.addEllipse(QPointF(12.25, 14.5), 2.5, 2.5);
            break;
        case Kind::moreVert:
            p.addEllipse(QPointF(12, 5.5), 1.5, 1.5);
            p.addEllipse(QPointF(12, 12), 1.5, 1.5);
            p.addEllipse(QPointF(12, 18.5), 1.5, 1.5);
            break;
        case Kind::archive:
            p.addRoundedRect(3, 4, 18, 4.5, 1, 1);
            p.addRect(4.5, 8.5, 15, 12);
            l.moveTo(9.5, 12.5);
            l.lineTo(14.5, 12.5);
            break;
        case Kind::unarchive:
            p.addRoundedRect(3, 4, 18, 4.5, 1, 1);
            p.addRect(4.5, 8.5, 15, 12);
            l.moveTo(12, 18);
            l.lineTo(12, 11.5);
            l.moveTo(9.5, 14);
            l.lineTo(12, 11.5);
            l.lineTo(14.5, 14);
            break;
        case Kind::expandMore:
            l.moveTo(6, 9.5);
            l.lineTo(12, 15.5);
            l.lineTo(18, 9.5);
            break;
        case Kind::expandLess:
            l.moveTo(6, 14.5);
            l.lineTo(12, 8.5);
            l.lineTo(18, 14.5);
            break;
        case Kind::info:
            p.addEllipse(QPointF(12, 12), 9.5, 9.5);
            l.moveTo(12, 11);
            l.lineTo(12, 17);
            l.moveTo(12, 7.5);
            l.lineTo(12, 8);
            break;
        case Kind::bell:
            p.moveTo(12, 3.5);
            p.cubicTo(8.5, 3.5, 6.5, 6, 6.5, 9.5);
            p.lineTo(6.5, 14.5);
            p.lineTo(4.5, 17.5);
            p.lineTo(19.5, 17.5);
            p.lineTo(17.5, 14.5);
            p.lineTo(17.5, 9.5);
            p.cubicTo(17.5, 6, 15.5, 3.5, 12, 3.5);
            p.closeSubpath();
            l.moveTo(10, 20.5);
            l.lineTo(14, 20.5);
            break;
        case Kind::calendarOff:
            drawCalendar(p, l);
            l.moveTo(2.5, 2.5);
            l.lineTo(21.5, 21.5);
            break;
        case Kind::tune:
            l.moveTo(3, 6);
            l.lineTo(21, 6);
            l.moveTo(3, 12);
            l.lineTo(21, 12);
            l.moveTo(3, 18);
            l.lineTo(21, 18);
            p.addEllipse(QPointF(8, 6), 2.2, 2.2);
            p.addEllipse(QPointF(16, 12), 2.2, 2.2);
            p.addEllipse(QPointF(10, 18), 2.2, 2.2);
            break;
    }
    // The default odd-even rule would leave overlaps empty, such as the gear's teeth on its disc
    // or the lorry's wheels on its cab; winding fills them as one shape.
    g.body.setFillRule(Qt::WindingFill);
    return g;
}

// The outlined variant strokes everything. The filled one fills the shapes and cuts the lines
// that lie on them, and the holes, out of the fill, so its inner drawing stays readable on
// whatever lies behind.
QPixmap paint(AppIcons::Kind kind, const QColor& color, bool filled, int size) {
    // The image starts fully transparent, so any pixel not painted stays see-through.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto the requested size. At 48 pixels, for example, the factor is 2,
    // and the 1.8-unit pen becomes 3.6 pixels wide.
    painter.scale(size / 24.0, size / 24.0);
    // The pen width is in grid units, so it scales along with the shapes.
    const QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const Glyph g = glyph(kind);
    // The fill comes before the strokes, so the outline then widens the filled shape by half a pen
    // on each side.
    if (filled) painter.fillPath(g.body, color);
    painter.strokePath(g.body, pen);
    painter.strokePath(g.lines, pen);
    if (filled) {
        // In Clear mode, every pixel a later stroke or fill touches becomes transparent, whatever
        // colour is passed. The mode is set before save(), so restore() keeps it for the holes.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.save();
        // The clip is the body, so only the parts of lines over the body are cleared. Parts
        // outside it, such as the personAdd plus or the ends of the calendarOff slash, stay drawn.
        painter.setClipPath(g.body);
        painter.strokePath(g.lines, pen);
        painter.restore();
        // Drawn after restore(), so the holes are cleared without the body's clip.
        painter.fillPath(g.holes, Qt::transparent);
    } else {
        painter.strokePath(g.holes, pen);
    }
    // Painting must end before the image becomes a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

// Draws an icon at the size it is asked for, when it is first asked for: a screen shows each of
// its icons at one size or two, and drawing the strokes of all five sizes up front cost a
// millisecond an icon, many times over while a page or a rail was built.
class DrawnIcon : public QIconEngine {
public:
    // The cache starts empty; nothing is drawn until Qt asks for a pixmap.
    DrawnIcon(AppIcons::Kind kind, const QColor& color, bool filled) : kind_(kind), color_(color), filled_(filled) {}

    // Goes through pixmap so that painting reuses the cache; the square pixmap is then scaled into
    // rect.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Takes the smaller side and never less than 1, so a 32 × 24 request gives 24 and an empty
        // size gives 1.
        const int side = std::max(1, std::min(size.width(), size.height()));
        return {side, side};
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = actualSize(size, mode, state).width();
        // The mode takes the low three bits and the side the rest: side 24 gives key 192 for
        // Normal and 193 for Disabled.
        const int key = side * 8 + static_cast<int>(mode);
        if (const auto found = drawn_.constFind(key); found != drawn_.constEnd()) return *found;
        QPixmap pixmap = ::kavro::paint(kind_, color_, filled_, side);
        // The style's own look of a disabled or selected icon, as an icon of pixmaps gets it.
        if (mode != QIcon::Normal) pixmap = QIcon(pixmap).pixmap(QSize(side, side), mode, state);
        drawn_.insert(key, pixmap);
        return pixmap;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // The sizes reported to Qt; pixmap still draws any other size it is asked for.
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {96, 96}};
    }
    // Always false, so a QIcon built on this engine counts as having an image even before anything
    // is drawn.
    bool isNull() override { return false; }
    // The copy keeps the kind, the colour, the fill and every pixmap drawn so far.
    QIconEngine* clone() const override { return new DrawnIcon(*this); }

private:
    AppIcons::Kind kind_;
    QColor color_;
    bool filled_;
    // Pixmaps drawn so far, keyed by side and mode as pixmap computes it.
    QHash<int, QPixmap> drawn_;
};

}  // namespace

QIcon AppIcons::icon(Kind kind, const QColor& color, bool filled) {
    // Pages, rails and card delegates ask for the same few icons on every build and paint; one
    // icon serves each, with the sizes drawn so far (on the UI thread only, as pixmaps are). The
    // theme's colours keep the set small; the bound is only a guard.
    static QHash<quint64, QIcon> icons;
    // The kind sits from bit 33 up, the fill flag at bit 32, and the colour's 32-bit rgba in the
    // low bits. For example, kind 3, filled, in opaque black gives (3 << 33) | (1 << 32) |
    // 0xFF000000.
    const quint64 key = (static_cast<quint64>(kind) << 33) | (static_cast<quint64>(filled) << 32) | color.rgba();
    if (const auto found = icons.constFind(key); found != icons.constEnd()) return *found;
    // At 1024 entries the whole cache is dropped and filling starts over. Icons already handed out
    // keep their own engines and go on working.
    if (icons.size() >= 1024) icons.clear();
    // The QIcon takes ownership of the engine.
    const QIcon icon(new DrawnIcon(kind, color, filled));
    // The stored icon and every copy returned share one engine, so a size drawn for one caller
    // serves all the others.
    icons.insert(key, icon);
    return icon;
}

}  // namespace kavro
