#include "ui/features/pos/cart_line_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "domain/models/cart_item.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

namespace {

// Above and below a line's texts.
constexpr int kPadding = 8;
constexpr int kStepIcon = 18;

QToolButton* stepButton(AppIcons::Kind icon, const QString& name, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(AppIcons::icon(icon, AppTheme::primary()));
    button->setIconSize(QSize(kStepIcon, kStepIcon));
    button->setAutoRaise(true);
    button->setToolTip(plainToolTip(tip));
    return button;
}

}  // namespace

CartLineWidget::CartLineWidget(QWidget* parent)
    : QWidget(parent),
      name_(textLabel({}, QStringLiteral("cartLineName"))),
      priceTimesQuantity_(hintLabel({}, QStringLiteral("cartLinePrice"))),
      quantity_(textLabel({}, QStringLiteral("cartLineQuantity"), 1.0, true)),
      minus_(stepButton(AppIcons::Kind::minus, QStringLiteral("cartLineMinus"), QStringLiteral("Меньше"))),
      plus_(stepButton(AppIcons::Kind::plus, QStringLiteral("cartLinePlus"), QStringLiteral("Больше"))) {
    setObjectName(QStringLiteral("cartLine"));
    // The whole name, over as many lines as it takes, as the receipt shows it: cut to two lines it
    // was clipped and drawn over the price under it.
    name_->setWordWrap(true);
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setMinimumWidth(36);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name_);
    texts->addWidget(priceTimesQuantity_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kPadding, 0, kPadding);
    row->addLayout(texts, 1);
    row->addWidget(minus_);
    row->addWidget(quantity_);
    row->addWidget(plus_);

    connect(minus_, &QToolButton::clicked, this, [this] { emit quantityRequested(productId_, current_ - 1); });
    connect(plus_, &QToolButton::clicked, this, [this] { emit quantityRequested(productId_, current_ + 1); });
}

int CartLineWidget::oneLineHeight(QWidget& within) {
    // The name and the price under it, each on one line, or the minus and plus buttons where they
    // are higher, in the window's style as `within` has it.
    const QFontMetrics metrics(within.font());
    QToolButton step(&within);
    step.hide();
    step.setIconSize(QSize(kStepIcon, kStepIcon));
    step.setAutoRaise(true);
    return std::max(2 * metrics.lineSpacing() + 2, step.sizeHint().height()) + 2 * kPadding;
}

void CartLineWidget::display(const CartItem& item) {
    productId_ = item.product().id();
    current_ = item.quantity();
    name_->setText(QString::fromStdString(item.product().name()));
    priceTimesQuantity_->setText(money(item.product().price()) + QStringLiteral(" × ") + quantity(item.quantity()));
    quantity_->setText(quantity(item.quantity()));
}

}  // namespace kavro
