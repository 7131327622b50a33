#pragma once

#include <QDialog>
#include <vector>

#include "data/services/printing/label_template.h"
#include "domain/models/product.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro {

class AdminViewModel;
class LabelPrintService;

// Lays out QR price labels for the products given and prints them. The label's sizes, the
// sheet and the texts shown start from the saved label settings and are saved again before
// each print; the start position and the copies start at 1 every time.
class LabelPrintDialog : public QDialog {
    Q_OBJECT
public:
    LabelPrintDialog(AdminViewModel& admin, LabelPrintService& labels, std::vector<Product> products, QWidget* parent);

    // The template as the fields read now.
    LabelTemplate layout() const;

private:
    QLineEdit* addField(const QString& objectName, const QString& text);
    void showStartBound();
    void print();

    AdminViewModel& admin_;
    LabelPrintService& labels_;
    std::vector<Product> products_;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QLineEdit* columns_ = nullptr;
    QLineEdit* rows_ = nullptr;
    QLineEdit* gapX_ = nullptr;
    QLineEdit* gapY_ = nullptr;
    QLineEdit* margin_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* copies_ = nullptr;
    QLabel* startLabel_ = nullptr;
    QPushButton* showName_ = nullptr;
    QPushButton* showPrice_ = nullptr;
    QPushButton* showSku_ = nullptr;
    QPushButton* showCode_ = nullptr;
};

}  // namespace kavro
