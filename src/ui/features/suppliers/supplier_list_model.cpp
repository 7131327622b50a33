/*
 * Lists suppliers for a view drawn with AccountRowDelegate's roles: the name, a subtitle of terms,
 * the balance, an overdue flag and a credit-limit warning. Accounts come from the AccountOf
 * callback and are cached per supplier id on first use. setSuppliers replaces the rows and empties
 * that cache within one model reset.
 */
#include "ui/features/suppliers/supplier_list_model.h"

#include <QStringList>

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/account_row_delegate.h"

namespace kavro {

SupplierListModel::SupplierListModel(AccountOf accountOf, QObject* parent)
    : QAbstractListModel(parent), accountOf_(std::move(accountOf)) {}

void SupplierListModel::setSuppliers(std::vector<Supplier> suppliers) {
    // The reset tells views to drop the old rows, and clearing the cache makes each account be
    // read again after a refill.
    beginResetModel();
    suppliers_ = std::move(suppliers);
    accounts_.clear();
    endResetModel();
}

const SupplierAccount& SupplierListModel::accountAt(const Supplier& supplier) const {
    auto it = accounts_.find(supplier.id());
    // The callback runs only on a miss. The returned reference stays valid because unordered_map
    // does not move its elements on insertion.
    if (it == accounts_.end()) it = accounts_.emplace(supplier.id(), accountOf_(supplier.id())).first;
    return it->second;
}

int SupplierListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(suppliers_.size());
}

QVariant SupplierListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Supplier& supplier = suppliers_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(supplier.name());
        case AccountRowDelegate::subtitleRole: {
            QStringList parts;
            // Empty parts are skipped, so no stray separators appear: empty INN and phone with 30
            // days gives just "отсрочка 30 дн.".
            if (!supplier.requisites().inn().empty())
                parts << "ИНН " + QString::fromStdString(supplier.requisites().inn());
            if (!supplier.phone().empty()) parts << QString::fromStdString(supplier.phone());
            if (supplier.requisites().paymentDays() > 0) {
                parts << QStringLiteral("отсрочка ") + wholeNumber(supplier.requisites().paymentDays()) +
                             QStringLiteral(" дн.");
            }
            return parts.join(QStringLiteral(" · "));
        }
        case AccountRowDelegate::amountRole: {
            const Money balance = accountAt(supplier).balanceMoney();
            if (balance > Money::zero) return QStringLiteral("долг ") + moneyText(balance);
            if (balance < Money::zero) return QStringLiteral("аванс ") + moneyText(-balance);
            return QStringLiteral("расчёты закрыты");
        }
        case AccountRowDelegate::alertRole:
            return accountAt(supplier).hasOverdue();
        case AccountRowDelegate::warningRole:
            // An empty string when the limit is not exceeded.
            return accountAt(supplier).exceedsCreditLimit() ? QStringLiteral("превышен лимит") : QString();
        default:
            return {};
    }
}

}  // namespace kavro
