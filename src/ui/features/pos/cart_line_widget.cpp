#include "ui/features/pos/cart_line_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

QLineEdit* quantityField() {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("cartLineQuantity"));
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QFont bold = field->font();
    bold.setBold(true);
    field->setFont(bold);
    field->setToolTip(plainToolTip(QStringLiteral("Количество: наберите и нажмите Enter")));
    // Wide enough for a weight in the thousands with its grams.
    field->setFixedWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("9 999,999")) + 26);
    return field;
}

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
      quantity_(quantityField()),
      minus_(stepButton(AppIcons::Kind::minus, QStringLiteral("cartLineMinus"), QStringLiteral("Меньше"))),
      plus_(stepButton(AppIcons::Kind::plus, QStringLiteral("cartLinePlus"), QStringLiteral("Больше"))) {
    setObjectName(QStringLiteral("cartLine"));
    // The whole name, over as many lines as it takes, as the receipt shows it: cut to two lines it
    // was clipped and drawn over the price under it.
    name_->setWordWrap(true);
    quantity_->installEventFilter(this);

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
    connect(quantity_, &QLineEdit::editingFinished, this, &CartLineWidget::takeTyped);
}

bool CartLineWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == quantity_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (const std::optional<QString> code = scan_.keyPressed(*key, quantity_->text())) {
            // A scan landed here: its digits read as a weight would change the line, so the field
            // gets back what it held and the code goes where the scanner types.
            quantity_->setText(scan_.textBefore());
            emit scanned(*code);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter sets the quantity and stops here: the page around it (the scanner's search,
            // a default button) never hears it. The keyboard then goes back to the scanner's
            // field, also when nothing changed, so the next scan adds its good.
            takeTyped();
            emit done();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            quantity_->setText(quantity(current_));
            scan_.reset();
            emit done();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CartLineWidget::takeTyped() {
    const QString typed = quantity_->text();
    const QString shown = quantity(current_);
    // The field shows a weight to the gram: its own text left as it was asks for nothing, so that
    // 0,4567 кг shown as 0,457 stays 0,4567.
    if (typed == shown) return;
    // The field shows the cart's quantity until the cart answers, so that the focus leaving it
    // meanwhile (the line taken off) asks for nothing a second time.
    quantity_->setText(shown);
    if (typed.trimmed().isEmpty()) return;
    emit quantityTyped(productId_, typed);
}

int CartLineWidget::lineHeight(QWidget& within, int nameLines) {
    // The name and the price under it on one line, or the minus and plus buttons where they are
    // higher, in the window's style as `within` has it.
    const QFontMetrics metrics(within.font());
    QToolButton step(&within);
    step.hide();
    step.setIconSize(QSize(kStepIcon, kStepIcon));
    step.setAutoRaise(true);
    return std::max((nameLines + 1) * metrics.lineSpacing() + 2, step.sizeHint().height()) + 2 * kPadding;
}

void CartLineWidget::display(const CartItem& item) {
    productId_ = item.product().id();
    current_ = item.quantity();
    name_->setText(QString::fromStdString(item.product().name()));
    priceTimesQuantity_->setText(money(item.product().price()) + QStringLiteral(" × ") +
                                 quantityWithUnit(item.quantity(), item.product().unit()));
    quantity_->setText(quantity(item.quantity()));
}

}  // namespace kavro
