#pragma once

#include <QPoint>
#include <functional>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace kavro {

// A right click on a row of the list or table does what the row offers at its menu mark: `open`
// is given the row under the pointer and the pointer's screen point, and opens the row's menu
// there (through popupWithin, so it stays within the window), inside the page's guard. A right
// click beside every row does nothing, and so does the menu key.
void onRightClick(QAbstractItemView& view, QWidget& page, std::function<void(const QModelIndex&, QPoint)> open);

}  // namespace kavro
