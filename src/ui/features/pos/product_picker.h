#pragma once

#include <QFrame>
#include <string>

#include "domain/models/product.h"
#include "ui/features/pos/product_grid_model.h"

class QLabel;
class QLineEdit;
class QStackedLayout;

namespace kavro {

class ProductGridView;
class SearchIndexLabel;
class SearchIndexProgress;

// The till's goods card: the field the scanner types into and the grid of the goods found.
class ProductPicker : public QFrame {
    Q_OBJECT
public:
    // The searches of `source` wait for the index build that `searchIndex` reports.
    ProductPicker(SearchIndexProgress& searchIndex, ProductGridModel::PageSource source, QWidget* parent = nullptr);

    QLineEdit& searchField() { return *search_; }
    ProductGridModel& goods() { return model_; }
    // Shows the goods for the text (refreshing their stock) without touching the field.
    void filter(const std::string& text);
    void focusSearch();

signals:
    // Enter in the search field, with its text.
    void submitted(const QString& text);
    void productChosen(const Product& product);

private:
    void showEmptyState();

    ProductGridModel model_;
    QLineEdit* search_;
    SearchIndexLabel* searchIndex_;
    ProductGridView* grid_;
    QLabel* nothing_;
    QStackedLayout* stack_;
};

}  // namespace kavro
