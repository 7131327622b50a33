#pragma once

#include <QAbstractListModel>
#include <functional>
#include <unordered_map>
#include <vector>

#include "domain/models/supplier.h"
#include "domain/partners/supplier_account.h"

namespace kavro {

// The suppliers page's list: one row per active supplier with its terms and where its account stands.
class SupplierListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using AccountOf = std::function<SupplierAccount(std::int64_t)>;

    // Accounts are read for the rows shown, the first time each is drawn after a refill.
    explicit SupplierListModel(AccountOf accountOf, QObject* parent = nullptr);

    void setSuppliers(std::vector<Supplier> suppliers);
    const Supplier& supplierAt(int row) const { return suppliers_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const SupplierAccount& accountAt(const Supplier& supplier) const;

    AccountOf accountOf_;
    std::vector<Supplier> suppliers_;
    mutable std::unordered_map<std::int64_t, SupplierAccount> accounts_;
};

}  // namespace kavro
