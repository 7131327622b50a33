/*
 * Presents a flat list of customers to a QListView, one row each, with the name, a subtitle and an
 * account figure under the roles AccountRowDelegate reads. Customers arrive whole through
 * setCustomers, while each account is fetched through the accountOf_ callback only when a row
 * first asks for it, then cached by customer id until the next setCustomers.
 */
#include "ui/features/customers/customer_list_model.h"

#include <QStringList>

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/account_row_delegate.h"

namespace kavro {

CustomerListModel::CustomerListModel(AccountOf accountOf, QObject* parent)
    : QAbstractListModel(parent), accountOf_(std::move(accountOf)) {}

void CustomerListModel::setCustomers(std::vector<Customer> customers) {
    beginResetModel();
    customers_ = std::move(customers);
    // The cache is cleared inside the reset so no row can show an account read for the previous
    // list.
    accounts_.clear();
    endResetModel();
}

const CustomerAccount& CustomerListModel::accountAt(const Customer& customer) const {
    auto it = accounts_.find(customer.id());
    // The first request for an id calls accountOf_ and stores the result; later requests return
    // the cached entry.
    if (it == accounts_.end()) it = accounts_.emplace(customer.id(), accountOf_(customer.id())).first;
    return it->second;
}

int CustomerListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(customers_.size());
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Customer& customer = customers_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(customer.name());
        case AccountRowDelegate::subtitleRole: {
            QStringList parts;
            if (!customer.phone().empty()) parts << QString::fromStdString(customer.phone());
            if (customer.discountPercent() > 0) {
                parts << QStringLiteral("скидка ") + percentText(customer.discountPercent(), 0);
            }
            if (customer.allowsCredit()) {
                parts << QStringLiteral("лимит ") + moneyText(customer.creditLimitMoney());
            }
            // Missing parts are left out, so a customer with only a phone shows just the phone,
            // with no separators.
            return parts.join(QStringLiteral(" · "));
        }
        case AccountRowDelegate::amountRole: {
            const Money balance = accountAt(customer).balanceMoney();
            // A positive balance is what the customer owes; a negative one is money paid ahead,
            // shown without its sign, so a balance of -500 reads as "аванс" with 500.
            if (balance > Money::zero) return QStringLiteral("долг ") + moneyText(balance);
            if (balance < Money::zero) return QStringLiteral("аванс ") + moneyText(-balance);
            return QStringLiteral("расчёты закрыты");
        }
        case AccountRowDelegate::alertRole:
            return accountAt(customer).isOverLimit();
        default:
            return {};
    }
}

}  // namespace kavro
