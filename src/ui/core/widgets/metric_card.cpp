/*
 * Builds the card as a row: a 44 by 44 icon tile, then a column with the muted label over the
 * larger bold value. After construction only the value can change, through setValue.
 */
#include "ui/core/widgets/metric_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/elided_label.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

MetricCard::MetricCard(const QString& label, const QString& value, AppIcons::Kind icon, QWidget* parent)
    : QFrame(parent), label_(new ElidedLabel(label)), value_(new ElidedLabel(value)) {
    setObjectName(QStringLiteral("metricCard"));
    // A dynamic property that style sheets can match to draw the frame as a card.
    setProperty("card", true);
    label_->setObjectName(QStringLiteral("metricLabel"));
    value_->setObjectName(QStringLiteral("metricValue"));

    QPalette muted = label_->palette();
    muted.setColor(QPalette::WindowText, AppTheme::onSurfaceVariant());
    label_->setPalette(muted);
    QFont title = value_->font();
    // The value's font is 1.3 times the inherited size, so 10 points become 13.
    title.setPointSizeF(title.pointSizeF() * 1.3);
    title.setBold(true);
    value_->setFont(title);

    auto* tile = plainLabel();
    tile->setObjectName(QStringLiteral("metricIcon"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    // A 24-pixel icon in the theme's primary colour, centred in the 44-pixel tile, leaves 10
    // pixels on each side.
    tile->setPixmap(AppIcons::icon(icon, AppTheme::primary()).pixmap(24, 24));
    AppTheme::setRole(*tile, "tile", QStringLiteral("tint"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label_);
    texts->addWidget(value_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(tile);
    row->addLayout(texts, 1);
}

QString MetricCard::label() const { return label_->text(); }

QString MetricCard::value() const { return value_->text(); }

void MetricCard::setValue(const QString& value) { value_->setText(value); }

}  // namespace kavro
