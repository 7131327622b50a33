/*
 * Lists the shop's customers with a search field, the total debt in the header and a load error
 * above the list, all read from the customers view model. Each changed signal of the view model
 * leads to refresh(), which refills the list model and chooses between the list and an empty-state
 * label. Typing in the search field only forwards the text to the view model. Clicking, activating
 * or right-clicking a row opens that customer's account dialog, and the header button opens a
 * blank customer card.
 */
#include "ui/features/customers/customers_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/account_row_delegate.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/right_click.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_list_model.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

// The model reads accounts through a lambda over customers_, which is declared, and so
// initialised, before model_, so the reference is ready whenever the model calls it.
CustomersView::CustomersView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      customers_(registry.get<CustomersViewModel>()),
      session_(registry.get<SessionViewModel>()),
      header_(nullptr),
      search_(new QLineEdit(this)),
      list_(new QListView(this)),
      model_(new CustomerListModel([this](std::int64_t id) { return customers_.accountOf(id); }, this)),
      empty_(new QLabel(this)),
      loadError_(errorHint({}, QStringLiteral("customersLoadError"))) {
    setObjectName(QStringLiteral("customersPage"));
    auto* add =
        new QPushButton(AppIcons::icon(AppIcons::Kind::personAdd, AppTheme::onPrimary()), QStringLiteral("Покупатель"));
    add->setObjectName(QStringLiteral("addCustomerButton"));
    add->setProperty("filled", true);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { openDialog(this, new CustomerDialog(customers_, std::nullopt, this)); });
    });
    // The header is built only now, after its add button exists; header_ is null until this line.
    header_ = new PageHeader(QStringLiteral("Покупатели"), QString(), {add}, this);

    search_->setObjectName(QStringLiteral("customerSearchField"));
    search_->setPlaceholderText(QStringLiteral("Поиск по имени или телефону"));
    search_->addAction(AppIcons::icon(AppIcons::Kind::search, AppTheme::onSurfaceVariant()),
                       QLineEdit::LeadingPosition);
    // Only the search text goes to the view model here; the list itself is refilled only in
    // refresh().
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        guarded(this, [this, &text] { customers_.setSearch(text.toStdString()); });
    });

    list_->setObjectName(QStringLiteral("customersList"));
    list_->setModel(model_);
    list_->setItemDelegate(new AccountRowDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    AppTheme::setRole(*list_, "cards");
    // Clicked and activated both open the account, so a mouse click and the keyboard's activation
    // reach it alike.
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { guarded(this, [this, &index] { openAccount(index.row()); }); });
    connect(list_, &QListView::activated, this,
            [this](const QModelIndex& index) { guarded(this, [this, &index] { openAccount(index.row()); }); });

    // The row offers no menu: its operations are in the account, which a right click opens too.
    onRightClick(*list_, *this, [this](const QModelIndex& index, QPoint) { openAccount(index.row()); });

    empty_->setObjectName(QStringLiteral("customersEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("muted", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(header_);
    loadError_->setTextFormat(Qt::PlainText);
    loadError_->hide();
    layout->addWidget(loadError_);
    layout->addWidget(search_);
    layout->addWidget(list_, 1);
    layout->addWidget(empty_, 1);

    // Connected before the search is reset, so a change reported by that reset already reaches
    // refresh().
    connect(&customers_, &CustomersViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    // The search belongs to this visit of the page: a new visit lists every customer, as read now.
    guarded(this, [this] { customers_.setSearch({}); });
    // An explicit refresh fills the page from what the view model holds now, whether or not the
    // reset reported a change.
    refresh();
}

void CustomersView::refresh() {
    const QString error = QString::fromStdString(customers_.loadError());
    // The text is set even when the error is empty; only the visibility decides whether the prefix
    // is seen.
    loadError_->setText(QStringLiteral("Не удалось загрузить покупателей: ") + error);
    loadError_->setVisible(!error.isEmpty());
    const Money debt = customers_.debtTotal();
    // Figures that could not be read are no "Долгов нет".
    header_->setSubtitle(customers_.loading()  ? QStringLiteral("Загрузка…")
                         : !error.isEmpty()    ? QString()
                         : debt != Money::zero ? QStringLiteral("Покупатели должны ") + moneyText(debt)
                                               : QStringLiteral("Долгов нет"));
    // Replacing the customers also clears the model's cached accounts, so each balance is read
    // again as its row is drawn.
    model_->setCustomers(customers_.customers());
    const bool none = customers_.customers().empty();
    // The empty text tells apart a read still running, a search that matched nothing and a shop
    // with no customers yet.
    if (customers_.loading()) {
        empty_->setText(QStringLiteral("Загрузка…"));
    } else if (!search_->text().trimmed().isEmpty()) {
        empty_->setText(QStringLiteral("Ничего не найдено"));
    } else {
        empty_->setText(
            QStringLiteral("Покупателей пока нет.\nДобавьте тех, кому продаёте в долг или с постоянной скидкой."));
    }
    // A list that could not be read is not an empty one.
    empty_->setVisible(none && error.isEmpty());
    // The list keeps its place under an error, empty as it may be.
    list_->setVisible(!none || !error.isEmpty());
}

void CustomersView::openAccount(int row) {
    // The dialog keeps its own Customer copy, so later resets of the model leave it untouched;
    // customerAt uses at(), so a row outside the list throws.
    openDialog(this, new CustomerAccountDialog(customers_, session_, model_->customerAt(row), this));
}

}  // namespace kavro
