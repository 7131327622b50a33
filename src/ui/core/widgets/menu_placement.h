#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace kavro {

// Where a menu of that size opened at `at` stands within `window` (both in screen coordinates):
// at the point where it fits, moved left where it would pass the window's right edge, opened
// upwards where it would pass its foot, and never before the window's left or top edge.
QPoint menuPlaceWithin(QSize menu, QPoint at, const QRect& window);

// Opens the menu at the screen point `at`, placed within the window that holds `within`: every
// menu the program opens at a point (a row's menu, a card's) opens through this.
void popupWithin(QMenu& menu, const QWidget& within, QPoint at);

}  // namespace kavro
