/*
 * Paints each AuditLogModel row in two lines: a bold title taken from the display role, over a
 * muted subtitle joined from the entry's time, employee, change and reason. Each line is elided to
 * the row's width. sizeHint reserves exactly those two lines plus spacing and padding, so the
 * painted text fits the row it is given.
 */
#include "ui/features/settings/audit_entry_delegate.h"

#include <QPainter>
#include <QStringList>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_theme.h"
#include "ui/view_models/audit_entry_text.h"
#include "ui/view_models/audit_log_model.h"

namespace kavro {

namespace {

constexpr int kPadding = 6;

}  // namespace

QString AuditEntryDelegate::subtitle(const QModelIndex& index) {
    const auto* model = qobject_cast<const AuditLogModel*>(index.model());
    // For an index that belongs to any other model, the subtitle is empty.
    if (model == nullptr) return {};
    const AuditEntry& entry = model->entry(index.row());
    QStringList parts{dateTimeText(entry.at())};
    for (const std::string& part :
         {entry.employeeName(), AuditEntryText::change(entry), AuditEntryText::reason(entry)}) {
        // Empty parts are skipped, so a missing employee or reason leaves no doubled " · ". The
        // time always comes first.
        if (!part.empty()) parts << QString::fromStdString(part);
    }
    return parts.join(QStringLiteral(" · "));
}

void AuditEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    // The text area is inset 12 px left and right and 6 px top and bottom.
    const QRect area = option.rect.adjusted(kPadding * 2, kPadding, -kPadding * 2, -kPadding);
    const QFontMetrics metrics(option.font);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(AppTheme::onSurface());
    const QString title = QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, area.width());
    // The title row is as tall as the regular font's line, not the bold one's, matching the height
    // sizeHint reserves.
    painter->drawText(QRect(area.left(), area.top(), area.width(), metrics.height()), Qt::AlignLeft, title);
    painter->setFont(option.font);
    painter->setPen(AppTheme::onSurfaceVariant());
    const QString line = metrics.elidedText(subtitle(index), Qt::ElideRight, area.width());
    painter->drawText(QRect(area.left(), area.top() + metrics.height() + 2, area.width(), metrics.height()),
                      Qt::AlignLeft, line);
    painter->restore();
}

QSize AuditEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics metrics(option.font);
    // Example: with a 16 px font height the row is 16·2 + 2 + 12 = 46 px high. The width of 200
    // serves only as a hint, since the list sets the width.
    return {200, metrics.height() * 2 + 2 + kPadding * 2};
}

}  // namespace kavro
