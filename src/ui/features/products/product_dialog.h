#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "domain/models/product.h"
#include "ui/features/products/product_rights.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro {

class InventoryViewModel;

// Creates a product (none given) or edits one. It closes only once the view model has saved,
// telling which save button was used; a refusal is shown in it and leaves the input as typed.
// Who may not see purchase costs gets no cost field, and the stored cost is kept.
class ProductDialog : public QDialog {
    Q_OBJECT
public:
    ProductDialog(InventoryViewModel& inventory, const ProductRights& rights, const std::optional<Product>& product,
                  QWidget* parent);

    bool showsMore() const { return showMore_; }
    // Once accepted: what was saved, and whether its label is to be printed next.
    const std::optional<Product>& savedProduct() const { return saved_; }
    bool labelAsked() const { return labelAsked_; }

signals:
    void saved(bool printLabel, const Product& product);

private:
    struct Field {
        QLineEdit* edit = nullptr;
        QLabel* label = nullptr;
        QLabel* error = nullptr;
    };
    Field& addField(const QString& objectName, const QString& label, const QString& text, bool wide = false);
    void placeFields();
    void showMoreFields(bool on);
    void save(bool printLabel);

    InventoryViewModel& inventory_;
    ProductRights rights_;
    std::optional<Product> product_;
    bool showMore_ = false;
    std::optional<Product> saved_;
    bool labelAsked_ = false;
    std::vector<Field> fields_;
    std::vector<std::size_t> extra_;
    QWidget* body_;
    QGridLayout* grid_;
    QLabel* extraNote_;
    QPushButton* more_;
};

}  // namespace kavro
