/*
 * Turns stock records into card looks for lists: the title, subtitle, value, note, icon and its
 * colour. It covers a turnover row, a batch near or past its expiry, and a batch in a product's
 * history. Quantities, money and dates go through the shared formatters.
 */
#include "ui/features/stock/stock_cards.h"

#include <QStringList>

#include "domain/reports/turnover_row.h"
#include "domain/stock/batch.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_theme.h"

namespace kavro {

namespace {

// Instants are counted in seconds here, and day counts divide a difference by this length.
constexpr Instant secondsPerDay = 24 * 60 * 60;

QString batchTitle(const Batch& batch) {
    // A batch without its own number is named by its id.
    return batch.batchNumber().empty() ? QStringLiteral("Партия №") + QString::number(batch.id())
                                       : QString::fromStdString(batch.batchNumber());
}

}  // namespace

CardLook turnoverCard(const TurnoverRow& row) {
    CardLook look;
    look.title = QString::fromStdString(row.name());
    // Only the closing quantity is printed with its unit; the other three are bare numbers.
    look.subtitle = QStringLiteral("начало ") + quantity(row.opening()) + QStringLiteral(" · приход ") +
                    quantity(row.incoming()) + QStringLiteral(" · расход ") + quantity(row.outgoing()) +
                    QStringLiteral(" · конец ") + quantityWithUnit(row.closing(), row.unit());
    look.value = moneyText(row.closingValueMoney());
    look.note = QStringLiteral("по ") + moneyText(row.avgCostMoney());
    return look;
}

CardLook expiringCard(const Batch& batch, Instant now) {
    CardLook look;
    look.title = batchTitle(batch);
    look.value = moneyText(batch.valueMoney());
    const QString left = QStringLiteral(" · остаток ") + quantityWithUnit(batch.quantityLeft(), batch.unit());
    // A batch with no expiry date counts as expiring now, so it takes the second branch and reads
    // as 0 days left.
    const Instant expires = batch.expiresAt().value_or(now);
    if (expires < now) {
        const Instant daysAgo = (now - expires) / secondsPerDay;
        look.icon = AppIcons::Kind::warning;
        look.iconColour = AppTheme::error();
        look.subtitle =
            (daysAgo == 0 ? QStringLiteral("Срок истёк сегодня")
                          : QStringLiteral("Срок истёк ") + wholeNumber(daysAgo) + QStringLiteral(" дн. назад")) +
            left;
    } else {
        look.icon = AppIcons::Kind::calendar;
        // An orange calendar icon marks a batch still in date.
        look.iconColour = QColor(0xE6, 0x7E, 0x00);
        look.subtitle =
            QStringLiteral("Осталось ") + wholeNumber((expires - now) / secondsPerDay) + QStringLiteral(" дн.") + left;
    }
    return look;
}

CardLook batchCard(const Batch& batch, const std::string& unit) {
    CardLook look;
    // A remainder of 1e-9 or less counts as used up, drawn as a grey tick instead of a box.
    const bool open = batch.quantityLeft() > 1e-9;
    look.icon = open ? AppIcons::Kind::box : AppIcons::Kind::check;
    look.iconColour = open ? AppTheme::primary() : QColor(0x99, 0x99, 0x99);
    look.title = dateText(batch.receivedAt()) + QStringLiteral(" · по ") + moneyText(batch.cost());
    QStringList parts{QStringLiteral("поступило ") + quantityWithUnit(batch.quantity(), unit),
                      QStringLiteral("осталось ") + quantityWithUnit(batch.quantityLeft(), unit)};
    if (!batch.supplierName().empty()) parts << QString::fromStdString(batch.supplierName());
    if (batch.expiresAt()) parts << QStringLiteral("годен до ") + dateText(*batch.expiresAt());
    look.subtitle = parts.join(QStringLiteral(" · "));
    // The value is what is left, at the batch's cost: cost multiplied by quantityLeft.
    look.value = moneyText(batch.cost().multiply(batch.quantityLeft()));
    return look;
}

}  // namespace kavro
