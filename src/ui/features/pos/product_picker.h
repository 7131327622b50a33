#pragma once

#include <QFrame>
#include <functional>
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

// The till's goods card: the field the scanner types into and the grid of the goods found. The
// goods are read off the UI thread; until the first listing arrives the card says it is loading,
// and a new search keeps the goods shown until its own arrive. The grid keeps its foot free for a
// message of the page standing there, which so hides no good's price or stock.
class ProductPicker : public QFrame {
    Q_OBJECT
public:
    // The searches of `reader` wait for the index build that `searchIndex` reports.
    ProductPicker(SearchIndexProgress& searchIndex, ProductGridModel::Reader reader, QWidget* parent = nullptr);

    QLineEdit& searchField() { return *search_; }
    ProductGridModel& goods() { return model_; }
    // Shows the goods for the text (refreshing their stock) without touching the field; `shown`
    // runs once they are shown, unless another search came first.
    void filter(const std::string& text, std::function<void()> shown = {});
    void focusSearch();

protected:
    void changeEvent(QEvent* event) override;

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
    QLabel* loading_;
    QStackedLayout* stack_;
};

}  // namespace kavro
