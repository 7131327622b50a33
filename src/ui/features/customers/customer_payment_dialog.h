#pragma once

#include <QDialog>

#include "domain/partners/customer.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavro {

class CustomersViewModel;
class SegmentedSelector;
class SessionViewModel;

// Records money a customer pays back or in advance, or money paid back to the customer, now.
class CustomerPaymentDialog : public QDialog {
    Q_OBJECT
public:
    CustomerPaymentDialog(CustomersViewModel& customers, SessionViewModel& session, const Customer& customer,
                          QWidget* parent = nullptr);

private:
    void record();

    CustomersViewModel& customers_;
    SessionViewModel& session_;
    Customer customer_;
    QComboBox* kind_;
    QLineEdit* amount_;
    SegmentedSelector* method_;
    QLineEdit* comment_;
    QPushButton* record_;
};

}  // namespace kavro
