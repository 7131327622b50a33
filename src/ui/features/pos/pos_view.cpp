#include "ui/features/pos/pos_view.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/errors/format_exception.h"
#include "data/services/printing/receipt_service.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/pos/cart_panel.h"
#include "ui/features/pos/cash_dialog.h"
#include "ui/features/pos/checkout_dialog.h"
#include "ui/features/pos/close_shift_dialog.h"
#include "ui/features/pos/product_picker.h"
#include "ui/features/pos/receipt_dialog.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

PosView::PosView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      receipts_(registry.get<ReceiptService>()),
      session_(registry.get<SessionViewModel>()),
      pos_(registry.get<PosViewModel>()),
      cash_(new QPushButton(AppIcons::icon(AppIcons::Kind::wallet, AppTheme::primary()), QStringLiteral("Касса"))),
      shift_(new QPushButton),
      picker_(new ProductPicker(pos_.searchIndex(),
                                [this](const std::string& text, QObject* receiver, PageRead read) {
                                    pos_.searchPage(text, receiver, std::move(read));
                                })),
      cart_(new CartPanel(pos_, session_)),
      body_(new QBoxLayout(QBoxLayout::LeftToRight)) {
    setObjectName(QStringLiteral("posView"));
    cash_->setObjectName(QStringLiteral("cashButton"));
    cash_->setAutoDefault(false);
    shift_->setObjectName(QStringLiteral("shiftButton"));
    shift_->setAutoDefault(false);
    header_ = new PageHeader(QStringLiteral("Касса"), {}, {cash_, shift_});

    body_->setSpacing(16);
    body_->addWidget(picker_, 1);
    body_->addWidget(cart_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(header_);
    layout->addLayout(body_, 1);
    // A message stands over the goods, not over the receipt and "К оплате"; while the cart is
    // empty, over its empty room, so that it hides none of the goods' prices and stock either.
    SnackBar::standOver(*picker_);
    SnackBar::standOver(cart_->emptyView(), 1);

    connect(&session_, &SessionViewModel::changed, this, [this] { guarded(this, [this] { sessionChanged(); }); });
    connect(picker_, &ProductPicker::productChosen, this,
            [this](const Product& product) { guarded(this, [&] { addProduct(product); }); });
    connect(picker_, &ProductPicker::submitted, this,
            [this](const QString& text) { guarded(this, [&] { submitSearch(text); }); });
    connect(cart_, &CartPanel::checkoutRequested, this, [this] { guarded(this, [this] { checkout(); }); });
    // The scanner types wherever the focus is: after every till action it is back in the field.
    connect(cart_, &CartPanel::acted, this, [this] { picker_->focusSearch(); });
    connect(cart_, &CartPanel::scanned, this, [this](const QString& code) { guarded(this, [&] { takeScan(code); }); });
    connect(shift_, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { toggleShift(); });
        picker_->focusSearch();
    });
    connect(cash_, &QPushButton::clicked, this, [this] { guarded(this, [this] { openCashDialog(); }); });

    refreshHeader();
    showAllGoods();
    layOut();
}

void PosView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    picker_->focusSearch();
}

void PosView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void PosView::layOut() {
    const int width = contentsRect().width() - 48;
    const QBoxLayout::Direction was = body_->direction();
    if (width >= sideBySideWidth) {
        body_->setDirection(QBoxLayout::LeftToRight);
        body_->setStretchFactor(picker_, 1);
        body_->setStretchFactor(cart_, 0);
        // A wish, not a fixed width: a window made narrower in one step must not be held at the
        // side-by-side width before the panels can go one above the other.
        const int cartWidth = width >= wideWidth ? 410 : 350;
        cart_->setPreferredWidth(cartWidth);
        cart_->setMaximumWidth(cartWidth);
    } else {
        body_->setDirection(QBoxLayout::TopToBottom);
        body_->setStretchFactor(picker_, 3);
        body_->setStretchFactor(cart_, 2);
        cart_->setPreferredWidth(0);
        cart_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The page's layout has already placed the panels for this size, the old way: a page made
    // narrow and then shown wide kept them one above the other until the next resize.
    if (body_->direction() != was && layout() != nullptr) {
        layout()->invalidate();
        layout()->activate();
    }
}

void PosView::refreshHeader() {
    const std::optional<Employee>& employee = session_.employee();
    const bool open = session_.shiftOpen();
    header_->setSubtitle(open && employee
                             ? QStringLiteral("Смена открыта · ") + QString::fromStdString(employee->name())
                             : QStringLiteral("Откройте смену перед первой продажей"));
    cash_->setVisible(employee && employee->can(EmployeePermissions::cash));
    shift_->setText(open ? QStringLiteral("Закрыть смену") : QStringLiteral("Открыть смену"));
    shift_->setIcon(AppIcons::icon(open ? AppIcons::Kind::stop : AppIcons::Kind::play, AppTheme::primary()));
}

void PosView::sessionChanged() {
    refreshHeader();
    // A search that found nothing gives way to all goods; the field keeps its text.
    const ProductGridModel& goods = picker_->goods();
    if (goods.shownOnce() && !goods.searching() && goods.total() == 0) showAllGoods();
}

void PosView::showAllGoods() { picker_->filter({}); }

void PosView::addProduct(const Product& product) {
    pos_.add(product);
    picker_->searchField().clear();
    showAllGoods();
    picker_->focusSearch();
}

void PosView::submitSearch(const QString& text) {
    picker_->focusSearch();
    try {
        pos_.addByBarcode(text.toStdString());
        picker_->searchField().clear();
        showAllGoods();
        return;
    } catch (const FormatException&) {
        // Not a barcode on sale (or its stock is used up): the text is a search.
    }
    // What the search finds decides once it is shown, unless something was typed meanwhile.
    picker_->filter(text.toStdString(), [this] { guarded(this, [this] { takeSearchResult(); }); });
}

void PosView::takeScan(const QString& code) {
    picker_->searchField().setText(code);
    submitSearch(code);
}

void PosView::takeSearchResult() {
    const ProductGridModel& goods = picker_->goods();
    if (goods.total() == 1) {
        addProduct(goods.productAt(0));
    } else if (goods.total() == 0) {
        // The next scan replaces the unknown code instead of being appended to it.
        picker_->searchField().selectAll();
        throw FormatException("Товар не найден");
    }
}

void PosView::toggleShift() {
    if (!session_.shiftOpen()) {
        session_.openShift();
        return;
    }
    const auto backToSearch = [this](CloseShiftDialog&) { picker_->focusSearch(); };
    openDialog(this, new CloseShiftDialog(session_, this), backToSearch, backToSearch);
}

void PosView::openCashDialog() {
    const std::optional<Employee>& employee = session_.employee();
    if (!employee) return;
    const auto backToSearch = [this](CashDialog&) { picker_->focusSearch(); };
    openDialog(this, new CashDialog(pos_, *employee, this), backToSearch, backToSearch);
}

void PosView::checkout() {
    const std::optional<Employee>& employee = session_.employee();
    if (!session_.shiftOpen() || !employee) throw FormatException("Сначала откройте смену");
    const auto backToSearch = [this](CheckoutDialog&) { picker_->focusSearch(); };
    openDialog(
        this, new CheckoutDialog(pos_, *employee, this),
        [this, backToSearch](CheckoutDialog& dialog) {
            if (dialog.sale()) {
                showReceipt(*dialog.sale());
            } else {
                backToSearch(dialog);
            }
        },
        backToSearch);
}

void PosView::showReceipt(const Sale& sale) {
    const auto nextSale = [this](ReceiptDialog&) {
        showAllGoods();
        picker_->focusSearch();
    };
    openDialog(this, new ReceiptDialog(sale, pos_.saleDetails(sale.id()), receipts_, this), nextSale, nextSale);
}

}  // namespace kavro
