#pragma once

#include <QDialog>
#include <optional>

#include "domain/partners/customer.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro {

class CustomersViewModel;

// A customer's card: name, phone, INN, address, standing discount, credit limit and note.
class CustomerDialog : public QDialog {
    Q_OBJECT
public:
    CustomerDialog(CustomersViewModel& customers, const std::optional<Customer>& customer, QWidget* parent = nullptr);

    // The discount as the field first shows it: the shortest decimal, so saving keeps it as stored.
    static QString discountText(double percent);

private:
    QLineEdit* addField(const char* name, const QString& label, const QString& text, const QString& under = {});
    void save();

    CustomersViewModel& customers_;
    std::optional<Customer> customer_;
    QWidget* body_;
    QLineEdit* name_;
    QLineEdit* phone_;
    QLineEdit* inn_;
    QLineEdit* address_;
    QLineEdit* discount_;
    QLineEdit* limit_;
    QLineEdit* note_;
    QLabel* discountError_ = nullptr;
    QLabel* limitError_ = nullptr;
    QPushButton* save_;
};

}  // namespace kavro
