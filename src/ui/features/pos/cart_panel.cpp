#include "ui/features/pos/cart_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/pos/cart_line_widget.h"
#include "ui/features/pos/cart_lines_area.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

QWidget* emptyCart() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("emptyCart"));
    auto* icon = plainLabel();
    icon->setPixmap(AppIcons::icon(AppIcons::Kind::cart, AppTheme::onSurfaceVariant()).pixmap(40, 40));
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(hintLabel(QStringLiteral("Корзина пуста")), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

}  // namespace

CartPanel::CartPanel(PosViewModel& pos, SessionViewModel& session, QWidget* parent)
    : QFrame(parent),
      pos_(pos),
      session_(session),
      clear_(new QPushButton(QStringLiteral("Очистить"))),
      linesHolder_(new QWidget),
      scroll_(new CartLinesArea),
      lines_(new QVBoxLayout(linesHolder_)),
      empty_(emptyCart()),
      total_(textLabel({}, QStringLiteral("cartTotal"), 1.3, true)),
      pay_(new QPushButton(AppIcons::icon(AppIcons::Kind::payment, AppTheme::onPrimary()), {})) {
    setObjectName(QStringLiteral("cartPanel"));
    setProperty("card", true);
    clear_->setObjectName(QStringLiteral("clearCartButton"));
    clear_->setFlat(true);
    pay_->setObjectName(QStringLiteral("payButton"));
    pay_->setProperty("filled", true);
    pay_->setMinimumHeight(48);

    auto* head = new QHBoxLayout;
    head->addWidget(textLabel(QStringLiteral("Чек"), QStringLiteral("cartTitle"), 1.2, true), 1);
    head->addWidget(clear_);

    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    lines_->addStretch(1);
    auto* scroll = scroll_;
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(linesHolder_);
    linesHolder_->setObjectName(QStringLiteral("cartLinesHolder"));
    linesHolder_->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addLayout(head);
    layout->addWidget(scroll, 1);
    layout->addWidget(empty_, 1);
    layout->addWidget(divider());
    layout->addLayout(figureRow(QStringLiteral("Итого"), total_));
    layout->addWidget(pay_);

    connect(clear_, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { pos_.clear(); });
        emit acted();
    });
    connect(pay_, &QPushButton::clicked, this, &CartPanel::checkoutRequested);
    connect(&pos_, &PosViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    connect(&session_, &SessionViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    refresh();
}

CartPanel::~CartPanel() {
    // A line's field left as the page goes asks for its typed quantity: nobody is there to hear.
    for (CartLineWidget* line : lineWidgets_) line->disconnect(this);
}

void CartPanel::setPreferredWidth(int width) {
    if (preferredWidth_ == width) return;
    preferredWidth_ = width;
    updateGeometry();
}

QSize CartPanel::sizeHint() const {
    QSize hint = QFrame::sizeHint();
    if (preferredWidth_ > 0) hint.setWidth(preferredWidth_);
    return hint;
}

void CartPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The window's style arrives once the panel is in it: the room kept is measured anew.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) refresh();
}

void CartPanel::changeLine(const std::function<void()>& change) {
    guarded(this, change);
    // A refused quantity changed nothing the lines would hear of: the typed one goes.
    guarded(this, [this] { refresh(); });
    emit acted();
}

void CartPanel::refresh() {
    const std::vector<CartItem>& cart = pos_.cart();
    // Line widgets are kept and refilled in place; only the surplus at the end goes, later, since
    // its minus button may be the sender of the very call that removed its line.
    while (lineWidgets_.size() > cart.size()) {
        // Out of the lists first: hiding a line takes the focus from its field, which may ask
        // for its typed quantity and so refresh again.
        CartLineWidget* line = lineWidgets_.back();
        QWidget* rule = dividers_.back();
        lineWidgets_.pop_back();
        dividers_.pop_back();
        discardLater(line);
        discardLater(rule);
    }
    while (lineWidgets_.size() < cart.size()) {
        auto* line = new CartLineWidget;
        connect(line, &CartLineWidget::quantityRequested, this,
                [this](std::int64_t id, double quantity) { changeLine([&] { pos_.setQuantity(id, quantity); }); });
        connect(line, &CartLineWidget::quantityTyped, this, [this](std::int64_t id, const QString& text) {
            changeLine([&] { pos_.setTypedQuantity(id, text.toStdString()); });
        });
        connect(line, &CartLineWidget::done, this, &CartPanel::acted);
        connect(line, &CartLineWidget::scanned, this, &CartPanel::scanned);
        QWidget* rule = divider();
        const int at = lines_->count() - 1;  // before the stretch
        lines_->insertWidget(at, rule);
        lines_->insertWidget(at + 1, line);
        rule->setVisible(!lineWidgets_.empty());
        lineWidgets_.push_back(line);
        dividers_.push_back(rule);
    }
    for (std::size_t i = 0; i < cart.size(); ++i) lineWidgets_[i]->display(cart[i]);
    scroll_->setLines({lineWidgets_.begin(), lineWidgets_.end()});
    // However short the window, three lines of the receipt stay in view whole, their names on two
    // lines as a long one takes in the narrow window (measured in the panel, which carries the
    // window's style); the empty cart keeps the same room, so the panels do not jump with the
    // first line. Longer names wrap and the lines scroll, and a full cart never makes the page,
    // and so the window, taller.
    const int lineHeight = CartLineWidget::lineHeight(*this, 2) + 1;
    scroll_->setMinimumHeight(3 * lineHeight);
    empty_->setMinimumHeight(3 * lineHeight);

    const bool hasLines = !cart.empty();
    clear_->setVisible(hasLines);
    scroll_->setVisible(hasLines);
    empty_->setVisible(!hasLines);
    total_->setText(money(pos_.total()));
    const bool open = session_.shiftOpen();
    pay_->setText(open ? QStringLiteral("К оплате") : QStringLiteral("Смена закрыта"));
    pay_->setEnabled(hasLines && open);
    // The page's layout hears of the panel's new least height now, not at some later change.
    updateGeometry();
}

}  // namespace kavro
