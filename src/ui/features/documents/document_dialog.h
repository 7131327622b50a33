#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "domain/models/product.h"
#include "domain/stock/document_line_input.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace kavro {

class DocumentProductsModel;
class InventoryViewModel;
class KavroRepository;
class SuppliersViewModel;

// Composes a new warehouse document of one of the eight types and posts it at once: the lines
// (a product found by search, its quantity and, for receipts, returns and orders, its purchase
// cost and a supplier), the target warehouse of a transfer and a comment. Nothing is written
// until "Провести документ", and a refusal keeps every input.
class DocumentDialog : public QDialog {
    Q_OBJECT
public:
    DocumentDialog(InventoryViewModel& inventory, SuppliersViewModel& suppliers, KavroRepository& repository,
                   QWidget* parent);

    const QString& type() const { return type_; }
    void chooseType(const QString& code);
    // Makes the product in the row of the search list the current one.
    void chooseProduct(int row);
    const std::vector<DocumentLineInput>& lines() const { return lines_; }
    DocumentProductsModel& products() const { return *products_; }

private:
    struct Field {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QLabel* error = nullptr;
    };
    Field field(const QString& objectName, const QString& label);
    void keepChoice();
    void addLine();
    void removeLine(std::int64_t productId);
    void rebuildLines();
    void refreshType();
    void showSuppliers();
    void post();

    InventoryViewModel& inventory_;
    SuppliersViewModel& suppliers_;
    QString type_;
    std::optional<Product> current_;
    std::vector<DocumentLineInput> lines_;
    bool posting_ = false;

    QComboBox* types_;
    QLabel* targetLabel_;
    QComboBox* target_;
    QLabel* noTarget_;
    QLabel* hint_;
    QLineEdit* search_;
    DocumentProductsModel* products_;
    QListView* productList_;
    Field quantity_;
    Field cost_;
    QWidget* linesBox_;
    QVBoxLayout* linesLayout_;
    QWidget* supplierBox_;
    QLabel* supplierLabel_;
    QComboBox* supplier_;
    QLineEdit* comment_;
    QPushButton* post_;
};

}  // namespace kavro
