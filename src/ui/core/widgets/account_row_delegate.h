#pragma once

#include <QStyledItemDelegate>

namespace kavro {

// Draws a partner's row (a supplier, a customer) as a card: the name and its terms at the left, where
// the account stands at the right, in the error colour when it needs attention, with a warning under it.
class AccountRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The roles a model gives beside the name (Qt::DisplayRole).
    enum Role { subtitleRole = Qt::UserRole + 1, amountRole, alertRole, warningRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 68;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavro
