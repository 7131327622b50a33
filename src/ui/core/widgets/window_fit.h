#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace kavro {

// What the window system draws around a window (its borders and title bar): the frame the
// platform reports for a window it has framed, else the usual frame of a desktop.
QMargins windowDecoration(const QWidget* window);

// Where a window of the wanted size goes on a screen whose free area (what the taskbar leaves)
// is `available`: as large as wanted but, frame included, no larger than that area, and whole
// on it. `frameAt` is where the frame's top left is now (none: the window is yet to be placed, and
// goes to the middle of the area). The result is the frame's top left and the window's own size.
struct WindowPlace {
    QPoint frameAt;
    QSize size;
};
WindowPlace placeWithin(QSize wanted, std::optional<QPoint> frameAt, const QRect& available, const QMargins& decoration,
                        QSize least);

// Fits a top-level window onto its screen as placeWithin does, now and whenever the window
// moves to another screen or its screen's free area shrinks.
void keepWithinScreen(QWidget& window);

}  // namespace kavro
