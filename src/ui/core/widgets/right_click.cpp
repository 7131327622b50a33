#include "ui/core/widgets/right_click.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>

#include "ui/core/widgets/guarded.h"

namespace kavro {

namespace {

// Takes the right clicks on an item view's rows, as the window system reports them to its viewport.
class RowRightClick : public QObject {
public:
    RowRightClick(QAbstractItemView& view, QWidget& page, std::function<void(const QModelIndex&, QPoint)> open)
        : QObject(&view), view_(view), page_(page), open_(std::move(open)) {
        view.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_.viewport() || event->type() != QEvent::ContextMenu) return false;
        const auto* click = static_cast<QContextMenuEvent*>(event);
        // The menu key names no row by a point; it is left to the view, as it was.
        if (click->reason() != QContextMenuEvent::Mouse) return false;
        const QModelIndex index = view_.indexAt(click->pos());
        if (!index.isValid()) return false;
        guarded(&page_, [&] { open_(index, click->globalPos()); });
        return true;
    }

private:
    QAbstractItemView& view_;
    QWidget& page_;
    std::function<void(const QModelIndex&, QPoint)> open_;
};

}  // namespace

void onRightClick(QAbstractItemView& view, QWidget& page, std::function<void(const QModelIndex&, QPoint)> open) {
    new RowRightClick(view, page, std::move(open));
}

}  // namespace kavro
