/*
 * Lists one store's warehouses and adds new ones by name. showWarehouses rebuilds the rows from
 * listWarehouses for storeId_. add saves the typed name, clears the field and rebuilds the rows.
 * The dialog cannot rename or remove warehouses.
 */
#include "ui/features/settings/warehouses_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/settings/settings_parts.h"

namespace kavro {

WarehousesDialog::WarehousesDialog(KavroRepository& repository, std::int64_t storeId, const QString& storeName,
                                   QWidget* parent)
    : QDialog(parent), repository_(repository), storeId_(storeId), rows_(new QVBoxLayout), name_(new QLineEdit) {
    setObjectName(QStringLiteral("warehousesDialog"));
    setWindowTitle(QStringLiteral("Склады · ") + storeName);
    name_->setObjectName(QStringLiteral("warehouseNameField"));
    QPushButton* add = settingsButton(QStringLiteral("Добавить"), "addWarehouseButton", AppIcons::Kind::plus, true);
    connect(add, &QPushButton::clicked, this, [this] { guarded(this, [this] { this->add(); }); });
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    close->setObjectName(QStringLiteral("closeWarehousesButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(
        labelledField(QStringLiteral("Новый склад"), name_, QStringLiteral("Например: подсобка, витрина")), 1);
    addRow->addWidget(add, 0, Qt::AlignVCenter);

    auto* frame = new DialogFrame(*this, 460);
    QLabel* heading = frame->setTitle(QString());
    // The heading shows the store's name. With plain text format, a name that looks like markup is
    // shown exactly as typed.
    heading->setTextFormat(Qt::PlainText);
    heading->setText(windowTitle());
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(12);
    layout->addLayout(rows_);
    layout->addWidget(divider());
    layout->addLayout(addRow);
    layout->addStretch(1);
    frame->setButtons(actionRow({close}));
    showWarehouses();
}

void WarehousesDialog::showWarehouses() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // Each row is discarded later rather than deleted at once. Deleting the layout item only
        // removes its entry from the layout.
        discardLater(item->widget());
        delete item;
    }
    for (const Warehouse& warehouse : repository_.stores().listWarehouses(storeId_)) {
        auto* mark = new QLabel;
        mark->setPixmap(AppIcons::icon(AppIcons::Kind::shelf, AppTheme::onSurfaceVariant()).pixmap(22, 22));
        auto* row = new ListRow(
            mark, QString::fromStdString(warehouse.name()),
            warehouse.isDefault() ? QStringLiteral("основной — сюда попадают поступления") : QString(), QString());
        row->setObjectName(QStringLiteral("warehouseRow"));
        rows_->addWidget(row);
    }
}

void WarehousesDialog::add() {
    // The name goes to saveWarehouse as typed, with no empty check here. If saveWarehouse throws,
    // the field keeps its text and the rows are not rebuilt.
    repository_.stores().saveWarehouse(name_->text().toStdString(), storeId_);
    name_->clear();
    showWarehouses();
}

}  // namespace kavro
