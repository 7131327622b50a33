#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "ui/core/theme/app_icons.h"

namespace kavro {

// What one card of a long list shows.
struct CardLook {
    QString title;
    QString subtitle;
    QString value;
    // Small print under the value.
    QString note;
    std::optional<AppIcons::Kind> icon;
    QColor iconColour;
    // The icon on a faint circle of its colour.
    bool circled = false;
    // A menu mark at the end: tapping the card opens its menu.
    bool menu = false;
};

// A list of cards made on demand from rows the page already holds, announced to the view a page
// at a time as it scrolls: a list of 10^5 rows costs one page of texts to show.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole + 1, valueRole, noteRole, circledRole, menuRole, iconColourRole };
    using LookAt = std::function<CardLook(int row)>;

    static constexpr int pageSize = 100;

    explicit CardListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Starts afresh with the rows' number and the way to make each card.
    void reset(int total, LookAt lookAt);
    int total() const { return total_; }
    CardLook lookAt(int row) const { return lookAt_(row); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : loaded_; }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && loaded_ < total_; }
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int total_ = 0;
    int loaded_ = 0;
    LookAt lookAt_;
};

// Paints a CardListModel row as a flat white card: the icon, the title over the muted subtitle,
// the value at the right with its small note below, and the menu mark.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 68;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavro
