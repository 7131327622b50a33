#pragma once

#include <QListView>

#include "domain/models/product.h"

namespace kavro {

class ProductGridModel;

// The till's goods as tiles at most 250 pixels wide, as many to a row as the width takes. A
// click or Enter on a tile with stock chooses its product; a tile without stock does nothing.
class ProductGridView : public QListView {
    Q_OBJECT
public:
    explicit ProductGridView(ProductGridModel& model, QWidget* parent = nullptr);

    static constexpr int maxTileWidth = 250;

signals:
    void productChosen(const Product& product);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(const QModelIndex& index);

    ProductGridModel& model_;
};

}  // namespace kavro
