#include "ui/core/widgets/menu_placement.h"

#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace kavro {

QPoint menuPlaceWithin(QSize menu, QPoint at, const QRect& window) {
    QPoint place = at;
    if (place.x() + menu.width() > window.right() + 1) place.setX(window.right() + 1 - menu.width());
    // Below the point where there is room, else above it, as a menu near a screen's foot opens.
    if (place.y() + menu.height() > window.bottom() + 1) {
        place.setY(at.y() - menu.height() >= window.top() ? at.y() - menu.height()
                                                          : window.bottom() + 1 - menu.height());
    }
    place.setX(std::max(place.x(), window.left()));
    place.setY(std::max(place.y(), window.top()));
    return place;
}

void popupWithin(QMenu& menu, const QWidget& within, QPoint at) {
    const QWidget* window = within.window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    menu.ensurePolished();
    menu.popup(menuPlaceWithin(menu.sizeHint(), at, area));
}

}  // namespace kavro
