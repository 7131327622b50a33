/*
 * The suppliers page: a header with the total debt, an error line, a banner naming suppliers with
 * overdue payments, and either the list of suppliers or an empty-state text. Its view models and
 * services come from the registry, and the list model reads each account through
 * SuppliersViewModel::listedAccountOf. refresh redraws everything from the view model and runs on
 * each of its changes, while a load is started once the event loop next runs. Activating, clicking
 * or right-clicking a row opens that supplier's account by id.
 */
#include "ui/features/suppliers/suppliers_view.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/printing/form_print_service.h"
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
#include "ui/features/suppliers/supplier_account_dialog.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/features/suppliers/supplier_list_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro {

SuppliersView::SuppliersView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      suppliers_(registry.get<SuppliersViewModel>()),
      session_(registry.get<SessionViewModel>()),
      forms_(registry.get<FormPrintService>()),
      settings_(registry.get<KavroRepository>().settings()),
      header_(nullptr),
      banner_(new QLabel(this)),
      list_(new QListView(this)),
      model_(new SupplierListModel([this](std::int64_t id) { return suppliers_.listedAccountOf(id); }, this)),
      empty_(new QLabel(this)),
      loadError_(errorHint({}, QStringLiteral("suppliersLoadError"))) {
    setObjectName(QStringLiteral("suppliersPage"));
    auto* add =
        new QPushButton(AppIcons::icon(AppIcons::Kind::plus, AppTheme::onPrimary()), QStringLiteral("Поставщик"));
    add->setObjectName(QStringLiteral("addSupplierButton"));
    add->setProperty("filled", true);
    // Kept from becoming a default button when it takes focus.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { guarded(this, [this] { openNewSupplier(); }); });
    header_ = new PageHeader(QStringLiteral("Поставщики"), QString(), {add}, this);

    banner_->setObjectName(QStringLiteral("overdueBanner"));
    banner_->setTextFormat(Qt::PlainText);
    banner_->setWordWrap(true);
    AppTheme::setRole(*banner_, "notice", QStringLiteral("error"));
    banner_->hide();

    list_->setObjectName(QStringLiteral("suppliersList"));
    list_->setModel(model_);
    list_->setItemDelegate(new AccountRowDelegate(list_));
    // Rows are one height, so the view can size them all from one row.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    AppTheme::setRole(*list_, "cards");
    // Both activation and a plain click open the account of the row's supplier.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        guarded(this, [this, &index] { openAccount(model_->supplierAt(index.row()).id()); });
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        guarded(this, [this, &index] { openAccount(model_->supplierAt(index.row()).id()); });
    });

    // The row offers no menu: its operations are in the account, which a right click opens too.
    onRightClick(*list_, *this,
                 [this](const QModelIndex& index, QPoint) { openAccount(model_->supplierAt(index.row()).id()); });

    empty_->setObjectName(QStringLiteral("suppliersEmpty"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("muted", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(header_);
    loadError_->setTextFormat(Qt::PlainText);
    loadError_->hide();
    layout->addWidget(loadError_);
    layout->addWidget(banner_);
    layout->addWidget(list_, 1);
    layout->addWidget(empty_, 1);

    connect(&suppliers_, &SuppliersViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    // Draws whatever the view model holds now; the load below follows once the event loop runs.
    refresh();
    // Suppliers added or archived elsewhere (the documents' quick list) show up on every visit.
    QTimer::singleShot(0, this, [this] { guarded(this, [this] { suppliers_.load(); }); });
}

void SuppliersView::refresh() {
    const Money debt = suppliers_.totalDebt();
    const Money overdue = suppliers_.totalOverdue();
    QString subtitle = QStringLiteral("Задолженности нет");
    // Overdue is appended only when there is debt, so zero debt reads as no debt whatever the
    // overdue total.
    if (debt != Money::zero) {
        subtitle = QStringLiteral("Долг ") + moneyText(debt);
        if (overdue != Money::zero) subtitle += QStringLiteral(", просрочено ") + moneyText(overdue);
    }
    // In the subtitle, loading comes first, then an error blanks it; otherwise the debt text
    // shows.
    const QString error = QString::fromStdString(suppliers_.loadError());
    // The error line is set on every refresh but shown only for a non-empty error.
    loadError_->setText(QStringLiteral("Не удалось загрузить поставщиков: ") + error);
    loadError_->setVisible(!error.isEmpty());
    // Figures that could not be read are no "Задолженности нет".
    header_->setSubtitle(suppliers_.loading() ? QStringLiteral("Загрузка…") : error.isEmpty() ? subtitle : QString());

    QStringList names;
    // Each overdue account's name joins the banner, which hides when there are none.
    for (const SupplierAccount& account : suppliers_.overdue()) names << QString::fromStdString(account.name());
    banner_->setText(QStringLiteral("Просрочены платежи: ") + names.join(QStringLiteral(", ")));
    banner_->setVisible(!names.isEmpty());

    // Every refresh refills the model, which also drops its cached accounts.
    model_->setSuppliers(suppliers_.suppliers());
    const bool none = suppliers_.suppliers().empty();
    // The empty text reads as loading while a load runs. With no suppliers and no error the text
    // shows alone; an error keeps the list and hides the text; any supplier keeps the list.
    empty_->setText(suppliers_.loading()
                        ? QStringLiteral("Загрузка…")
                        : QStringLiteral("Поставщиков пока нет.\nДобавьте первого кнопкой «Поставщик»."));
    // A list that could not be read is not an empty one.
    empty_->setVisible(none && error.isEmpty());
    // The list keeps its place under an error, empty as it may be.
    list_->setVisible(!none || !error.isEmpty());
}

void SuppliersView::openAccount(std::int64_t supplierId) {
    // Looks the id up in the current list and opens its account on the first match; an id no
    // longer listed opens nothing.
    for (const Supplier& supplier : suppliers_.suppliers()) {
        if (supplier.id() != supplierId) continue;
        openDialog(this, new SupplierAccountDialog(suppliers_, session_, forms_, settings_, supplier, this));
        return;
    }
}

// Passing no supplier makes the card a new one.
void SuppliersView::openNewSupplier() { openDialog(this, new SupplierDialog(suppliers_, std::nullopt, this)); }

}  // namespace kavro
