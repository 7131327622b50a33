#pragma once

#include <QDialog>

#include "domain/partners/customer.h"

class QVBoxLayout;

namespace kavro {

class CustomersViewModel;
class SessionViewModel;

// One customer's account: what the customer owes or has paid ahead, the credit left and the last
// operations; built anew whenever the customers change, so a payment made from it shows at once.
class CustomerAccountDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr std::size_t shownLines = 25;

    CustomerAccountDialog(CustomersViewModel& customers, SessionViewModel& session, const Customer& customer,
                          QWidget* parent = nullptr);

private:
    void rebuild();

    CustomersViewModel& customers_;
    SessionViewModel& session_;
    Customer customer_;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
};

}  // namespace kavro
