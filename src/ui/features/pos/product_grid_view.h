#pragma once

#include <QListView>

#include "domain/models/product.h"

namespace kavro {

class ProductGridModel;

// The till's goods as tiles at most 250 pixels wide, as many to a row as the width takes, whole
// rows above a room kept free at its foot; it scrolls a row at a time. A click or Enter on a tile
// with stock chooses its product; a tile without stock does nothing.
class ProductGridView : public QListView {
    Q_OBJECT
public:
    explicit ProductGridView(ProductGridModel& model, QWidget* parent = nullptr);

    static constexpr int maxTileWidth = 250;

    // Keeps that much of the view's foot, at the least, free of tiles.
    void setFootRoom(int height);

signals:
    void productChosen(const Product& product);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(const QModelIndex& index);
    // Ends the view under the last whole row above the foot's room, and puts its top on a row's.
    void fitRows();

    ProductGridModel& model_;
    int footRoom_ = 0;
    // The view's height kept free under the rows.
    int cut_ = 0;
    int lastTop_ = 0;
    bool fitting_ = false;
};

}  // namespace kavro
