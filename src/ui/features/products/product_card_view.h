#pragma once

#include <QListView>

namespace kavro {

class ProductTableModel;

// The goods as cards for a narrow window, drawn by a delegate from the same model as the table:
// a tick box (or a product icon) in front, the name over the category and stock, the price and
// the row menu at the right.
class ProductCardView : public QListView {
    Q_OBJECT
public:
    explicit ProductCardView(ProductTableModel& model, QWidget* parent = nullptr);

    static constexpr int cardHeight = 72;
    static constexpr int gap = 8;
    // The parts of a card a click can land on, in the card's own rectangle.
    static QRect checkArea(const QRect& card);
    static QRect menuArea(const QRect& card);

signals:
    void openRequested(int row);
    void menuRequested(int row, const QPoint& globalPosition);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProductTableModel& model_;
};

}  // namespace kavro
