#include "ui/core/widgets/right_click.h"

#include <QAbstractItemView>

#include "ui/core/widgets/guarded.h"

namespace kavro {

void onRightClick(QAbstractItemView& view, QWidget& page, std::function<void(const QModelIndex&, QPoint)> open) {
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view tells the point in its viewport's coordinates.
    QObject::connect(&view, &QWidget::customContextMenuRequested, &page,
                     [&view, &page, open = std::move(open)](const QPoint& point) {
                         const QModelIndex index = view.indexAt(point);
                         if (!index.isValid()) return;
                         const QPoint at = view.viewport()->mapToGlobal(point);
                         guarded(&page, [&] { open(index, at); });
                     });
}

}  // namespace kavro
