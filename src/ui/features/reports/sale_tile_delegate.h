#pragma once

#include <QStyledItemDelegate>

namespace kavro {

// Draws one sale of the sales history: the receipt or return mark, the title (struck through
// once returned), the subtitle, and at the end the reprint button and, where allowed, the
// return button. A click on a button is reported with the row.
class SaleTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int tileHeight = 60;

    explicit SaleTileDelegate(QObject* parent = nullptr);

    // Where the tile of `rect` has its reprint and return buttons.
    static QRect printButton(const QRect& rect);
    static QRect returnButton(const QRect& rect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void printRequested(int row);
    void returnRequested(int row);
};

}  // namespace kavro
