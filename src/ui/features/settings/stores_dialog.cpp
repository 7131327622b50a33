/*
 * Shows the shop's stores as a scrolling column of cards, one for each store that listStores
 * returns. showStores rebuilds every card from the repository after each change. A card shows the
 * store's address, its number of warehouses and whether it is the current store; only cards of
 * other stores get a "make current" button. The edit and warehouses buttons open child dialogs
 * through openDialog, and the list is rebuilt when they finish. makeCurrent writes the new current
 * id, reloads the admin view model and then rebuilds the list.
 */
#include "ui/features/settings/stores_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/features/settings/store_dialog.h"
#include "ui/features/settings/warehouses_dialog.h"
#include "ui/view_models/admin_view_model.h"

namespace kavro {

StoresDialog::StoresDialog(KavroRepository& repository, AdminViewModel& admin, QWidget* parent)
    : QDialog(parent), repository_(repository), admin_(admin), cards_(new QVBoxLayout) {
    setObjectName(QStringLiteral("storesDialog"));
    setWindowTitle(QStringLiteral("Торговые точки"));

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 8, 0);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    listLayout->addLayout(cards_);
    // The stretch below the cards layout keeps the cards packed at the top when they do not fill
    // the scroll area.
    listLayout->addStretch(1);
    auto* scroll = new ColumnScrollArea(list);

    QPushButton* add = settingsButton(QStringLiteral("Новая точка"), "newStoreButton", AppIcons::Kind::plus);
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    close->setObjectName(QStringLiteral("closeStoresButton"));
    connect(add, &QPushButton::clicked, this, [this] { guarded(this, [this] { openStore(std::nullopt); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* frame = new DialogFrame(*this, 560, DialogFrame::Body::filling, 480);
    frame->setTitle(windowTitle());
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(12);
    QLabel* note =
        hintLabel(QStringLiteral("Текущая точка определяет, куда попадут продажи и документы с этого компьютера."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(scroll, 1);
    frame->setButtons(actionRow({add, close}));
    // Fills the list once at construction; every later change goes through showStores again.
    showStores();
}

void StoresDialog::showStores() {
    while (QLayoutItem* item = cards_->takeAt(0)) {
        // A card's button may be the sender of the call that brought us here.
        discardLater(item->widget());
        // Deleting the layout item only removes its entry from the layout. The card widget itself
        // is left to discardLater.
        delete item;
    }
    // The current id is read once per rebuild and compared with each store's id.
    const std::int64_t current = repository_.stores().currentStoreId();
    for (const Store& store : repository_.stores().listStores()) {
        const bool isCurrent = store.id() == current;
        QStringList parts;
        if (!store.address().empty()) parts << QString::fromStdString(store.address());
        // Makes one warehouse query per store. The three word forms are passed to countText
        // together with the count.
        parts << countText(static_cast<long long>(repository_.stores().listWarehouses(store.id()).size()), "склад",
                           "склада", "складов");
        // The parts are joined with " · " further down. A current store with an address therefore
        // reads "address · warehouse count · текущая", and a store without an address starts at
        // the count.
        if (isCurrent) parts << QStringLiteral("текущая");

        auto* card = new QFrame;
        card->setProperty("card", true);
        // The store id is added to each card's object name so that every card can be told apart
        // and found on its own.
        card->setObjectName(QStringLiteral("storeCard_") + QString::number(store.id()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        auto* mark = new QLabel;
        mark->setPixmap(AppIcons::icon(AppIcons::Kind::pointOfSale,
                                       isCurrent ? AppTheme::primary() : AppTheme::onSurfaceVariant(), isCurrent)
                            .pixmap(24, 24));
        const QString name = QString::fromStdString(store.name());
        row->addWidget(new ListRow(mark, name, parts.join(QStringLiteral(" · ")), QString()), 1);
        const std::int64_t id = store.id();
        // The current store gets no "make current" button; its card shows "текущая" instead.
        if (!isCurrent) {
            auto* choose = new QPushButton(QStringLiteral("Сделать текущей"));
            choose->setObjectName(QStringLiteral("makeCurrent_") + QString::number(id));
            // With auto-default off, the button never becomes the dialog's default button, so
            // pressing Enter does not make a store current.
            choose->setAutoDefault(false);
            connect(choose, &QPushButton::clicked, this,
                    [this, id] { guarded(this, [this, id] { makeCurrent(id); }); });
            row->addWidget(choose);
        }
        auto* warehouses = new IconButton(QStringLiteral("warehouses_") + QString::number(id), AppIcons::Kind::shelf,
                                          AppTheme::onSurfaceVariant(), QStringLiteral("Склады"), 20);
        connect(warehouses, &QToolButton::clicked, this,
                [this, id, name] { guarded(this, [this, id, &name] { openWarehouses(id, name); }); });
        auto* edit = new IconButton(QStringLiteral("editStore_") + QString::number(id), AppIcons::Kind::edit,
                                    AppTheme::onSurfaceVariant(), QStringLiteral("Изменить"), 20);
        connect(edit, &QToolButton::clicked, this, [this, id] { guarded(this, [this, id] { openStore(id); }); });
        row->addWidget(warehouses);
        row->addWidget(edit);
        cards_->addWidget(card);
    }
}

void StoresDialog::makeCurrent(std::int64_t id) {
    repository_.stores().setCurrentStoreId(id);
    // The settings page names the current store on its button.
    admin_.load();
    // The rebuild moves the current mark and the button to their new cards.
    showStores();
}

void StoresDialog::openStore(std::optional<std::int64_t> id) {
    // The same rebuild is given to openDialog for both of its callbacks, so the cards are read
    // again whichever callback runs.
    const auto rebuild = [this](StoreDialog&) { showStores(); };
    openDialog(this, new StoreDialog(repository_, id, this), rebuild, rebuild);
}

void StoresDialog::openWarehouses(std::int64_t id, const QString& name) {
    const auto rebuild = [this](WarehousesDialog&) { showStores(); };
    // Adding a warehouse changes the count on this store's card, so this dialog rebuilds the list
    // as well.
    openDialog(this, new WarehousesDialog(repository_, id, name, this), rebuild, rebuild);
}

}  // namespace kavro
