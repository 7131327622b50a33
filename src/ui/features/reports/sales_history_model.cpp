/*
 * Holds its own copy of the sales listed in the reports page history and answers the roles
 * SaleTileDelegate reads. setSales replaces the whole list inside a model reset, together with two
 * flags. costs adds the profit to the subtitle. returns allows a return on rows that are not
 * returned yet.
 */
#include "ui/features/reports/sales_history_model.h"

#include "ui/core/formatters/formatters.h"

namespace kavro {

SalesHistoryModel::SalesHistoryModel(QObject* parent) : QAbstractListModel(parent) {}

void SalesHistoryModel::setSales(std::span<const Sale> sales, bool costs, bool returns) {
    beginResetModel();
    sales_.assign(sales.begin(), sales.end());
    costs_ = costs;
    returns_ = returns;
    endResetModel();
}

int SalesHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sales_.size());
}

QVariant SalesHistoryModel::data(const QModelIndex& index, int role) const {
    // An invalid index or a row past the end yields an empty QVariant, so an index left over from
    // before a reset cannot read outside sales_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Sale& sale = sales_[static_cast<std::size_t>(index.row())];
    const bool returned = sale.returnedAt().has_value();
    switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("Чек №%1 · ").arg(sale.id()) + money(sale.total());
        case subtitleRole: {
            QString text = dateTimeText(sale.createdAt()) + QStringLiteral(" · ") +
                           (sale.paymentMethod() == "cash" ? QStringLiteral("Наличные") : QStringLiteral("Карта"));
            // A returned sale is marked "Возврат" instead of showing profit, even when costs_ is
            // set.
            if (returned) {
                text += QStringLiteral(" · Возврат");
            } else if (costs_) {
                text += QStringLiteral(" · Прибыль ") + money(sale.profit());
            }
            return text;
        }
        case returnedRole:
            return returned;
        case canReturnRole:
            return returns_ && !returned;
        default:
            return {};
    }
}

}  // namespace kavro
