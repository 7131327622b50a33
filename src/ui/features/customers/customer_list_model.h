#pragma once

#include <QAbstractListModel>
#include <functional>
#include <unordered_map>
#include <vector>

#include "domain/partners/customer.h"
#include "domain/partners/customer_account.h"

namespace kavro {

// The customers page's list: one row per customer with the discount, the limit and the account.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using AccountOf = std::function<CustomerAccount(std::int64_t)>;

    // Accounts are read for the rows shown, the first time each is drawn after a refill.
    explicit CustomerListModel(AccountOf accountOf, QObject* parent = nullptr);

    void setCustomers(std::vector<Customer> customers);
    const Customer& customerAt(int row) const { return customers_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const CustomerAccount& accountAt(const Customer& customer) const;

    AccountOf accountOf_;
    std::vector<Customer> customers_;
    mutable std::unordered_map<std::int64_t, CustomerAccount> accounts_;
};

}  // namespace kavro
