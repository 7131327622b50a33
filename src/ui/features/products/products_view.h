#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "domain/models/product.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kavro {

class AdminViewModel;
class InventoryViewModel;
class LabelPrintDialog;
class LabelPrintService;
class PageHeader;
class ProductCardView;
class ProductDialog;
class ProductMenuDelegate;
class ProductTableModel;
class SearchIndexLabel;
class SegmentedSelector;
class ServiceRegistry;
class SessionViewModel;

// The goods page: the catalogue or the archive for the search, as a table from 760 pixels of
// width and as cards below, with the selection and every action on products by the rights of
// the logged-in employee.
class ProductsView : public QWidget {
    Q_OBJECT
public:
    explicit ProductsView(ServiceRegistry& registry, QWidget* parent = nullptr);

    static constexpr int tableWidth = 760;

    ProductTableModel& model() { return *model_; }
    bool showsTable() const;
    // The page's actions, as the buttons and the row menu start them.
    ProductDialog* openProductDialog(const std::optional<Product>& product);
    LabelPrintDialog* openLabelDialog(const std::vector<Product>& products);
    void act(const QString& menuValue, const Product& product);
    void askToDelete(const std::vector<Product>& products);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showSelection();
    void showArchive(bool archived);
    void showMenu(int row, const QPoint& globalPosition);
    void openRow(int row);
    void askToArchive(const Product& product);
    void chooseLayout();

    InventoryViewModel& inventory_;
    SessionViewModel& session_;
    AdminViewModel& admin_;
    LabelPrintService& labels_;
    bool showArchived_ = false;
    ProductTableModel* model_;
    PageHeader* header_;
    QPushButton* deleteButton_;
    QPushButton* labelsButton_;
    QPushButton* newButton_;
    SegmentedSelector* switch_;
    QLineEdit* search_;
    SearchIndexLabel* searchIndex_;
    QStackedWidget* stack_;
    QTableView* table_;
    ProductCardView* cards_;
    QLabel* empty_;
    ProductMenuDelegate* menuDelegate_;
};

}  // namespace kavro
