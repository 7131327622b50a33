#pragma once

#include <QStyledItemDelegate>

namespace kavro {

// Draws one audit entry of AuditLogModel as a dense row: its title over a muted line of time,
// employee, change and reason.
class AuditEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The muted line of the entry in the row.
    static QString subtitle(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavro
