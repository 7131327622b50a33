/*
 * Edits one store's name and address, or creates a store when no id is given. The constructor
 * fills both fields from the repository when the id finds a store. It then sends the save button
 * to save(), which writes the fields through the stores repository and accepts the dialog.
 */
#include "ui/features/settings/store_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/guarded.h"
#include "ui/features/settings/settings_parts.h"

namespace kavro {

StoreDialog::StoreDialog(KavroRepository& repository, std::optional<std::int64_t> id, QWidget* parent)
    : QDialog(parent), repository_(repository), id_(id), name_(new QLineEdit), address_(new QLineEdit) {
    setObjectName(QStringLiteral("storeDialog"));
    setWindowTitle(id ? QStringLiteral("Торговая точка") : QStringLiteral("Новая торговая точка"));
    name_->setObjectName(QStringLiteral("storeNameField"));
    address_->setObjectName(QStringLiteral("storeAddressField"));
    if (id) {
        // If the id finds no store, both fields stay empty, and a save still passes that id to
        // saveStore.
        if (const std::optional<Store> store = repository_.stores().storeById(*id)) {
            name_->setText(QString::fromStdString(store->name()));
            address_->setText(QString::fromStdString(store->address()));
        }
    }
    auto* buttons =
        new DialogButtons(*this, QStringLiteral("Отмена"), "storeCancel", QStringLiteral("Сохранить"), "storeSave");
    // Removes every connection from the yes button to this dialog. The handler connected below is
    // then the only one, so a click saves before the dialog is accepted.
    disconnect(buttons->yes(), nullptr, this, nullptr);
    connect(buttons->yes(), &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });

    auto* frame = new DialogFrame(*this, 420);
    frame->setTitle(windowTitle());
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(12);
    layout->addWidget(labelledField(QStringLiteral("Название"), name_));
    layout->addWidget(labelledField(QStringLiteral("Адрес"), address_));
    // The note about the default warehouse and till appears only when a store is being created.
    if (!id) {
        auto* note = new QLabel(QStringLiteral("Вместе с точкой создадутся основной склад и касса."));
        note->setProperty("muted", true);
        QFont small = note->font();
        small.setPointSize(12);
        note->setFont(small);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    frame->setButtons(buttons);
}

void StoreDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each time the dialog is shown, focus goes to the name field, after the base class has
    // handled the event.
    name_->setFocus();
}

void StoreDialog::save() {
    // Both texts go to saveStore exactly as typed, with no trimming or empty check here. If
    // saveStore throws, accept() is never reached and the dialog stays open.
    repository_.stores().saveStore(id_, name_->text().toStdString(), address_->text().toStdString());
    accept();
}

}  // namespace kavro
