#pragma once

#include <QDialog>
#include <optional>

#include "domain/models/employee.h"
#include "domain/models/sale.h"
#include "ui/features/pos/checkout_amounts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavro {

class PosViewModel;
class SegmentedSelector;

// "Оплата": takes cash, card or both for the cart, shows the change and, for an employee who may
// give one, a discount on the whole receipt with its reason; completes the sale and closes with it.
class CheckoutDialog : public QDialog {
    Q_OBJECT
public:
    CheckoutDialog(PosViewModel& pos, const Employee& employee, QWidget* parent = nullptr);

    // The sale once completed; none while open or after "Отмена".
    const std::optional<Sale>& sale() const { return sale_; }
    CheckoutAmounts amounts() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseMode(const QString& mode);
    void discountEdited();
    void refresh();
    // Shows the fields the way to pay asks for.
    void showFieldsOf(const QString& mode);
    void complete();

    PosViewModel& pos_;
    Employee employee_;
    bool mayDiscount_;
    QString mode_ = QStringLiteral("cash");
    std::optional<Sale> sale_;

    QLabel* totalDue_;
    QLabel* withoutDiscount_;
    SegmentedSelector* modes_;
    QWidget* cashlessBlock_;
    QLineEdit* cashless_;
    QWidget* cashBlock_;
    QLineEdit* cash_;
    QLabel* cashDueHint_;
    QLabel* change_;
    QWidget* changeRow_ = nullptr;
    QLineEdit* discount_ = nullptr;
    QWidget* reasonBlock_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QPushButton* complete_;
};

}  // namespace kavro
