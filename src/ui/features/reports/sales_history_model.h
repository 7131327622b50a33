#pragma once

#include <QAbstractListModel>
#include <span>
#include <vector>

#include "domain/models/sale.h"

namespace kavro {

// The sales the reports page lists, one tile each: the title as the display text, the
// subtitle and the marks the tile delegate draws under their own roles.
class SalesHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole + 1, returnedRole, canReturnRole };

    explicit SalesHistoryModel(QObject* parent = nullptr);

    // `costs`: the employee sees profits; `returns`: the employee may return sales.
    void setSales(std::span<const Sale> sales, bool costs, bool returns);
    const Sale& sale(int row) const { return sales_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Sale> sales_;
    bool costs_ = false;
    bool returns_ = false;
};

}  // namespace kavro
