/*
 * Builds a modal dialog that lists the backups AdminViewModel reports as radio rows, lets the user
 * pick one, asks for the confirmation word and then has AdminViewModel restore the chosen file.
 * showBackups rebuilds the rows at construction and on every changed signal of the view model, and
 * keeps the chosen path only if it is still listed. showChoice works out whether the confirmation
 * field is shown and whether the restore button is enabled, from chosen_ and the typed text.
 * restore stores a message naming the safety copy and accepts, so the caller reads message() once
 * the dialog has closed.
 */
#include "ui/features/settings/restore_backup_dialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/view_models/admin_view_model.h"

namespace kavro {

RestoreBackupDialog::RestoreBackupDialog(AdminViewModel& admin, QWidget* parent)
    : QDialog(parent),
      admin_(admin),
      list_(new QVBoxLayout),
      group_(new QButtonGroup(this)),
      listBox_(nullptr),
      empty_(
          hintLabel(QStringLiteral("Копий пока нет. Создайте копию в настройках."), QStringLiteral("noBackupsText"))),
      confirmation_(new QLineEdit),
      confirmationBox_(nullptr),
      restoreButton_(nullptr) {
    setObjectName(QStringLiteral("restoreBackupDialog"));
    setWindowTitle(QStringLiteral("Восстановление из резервной копии"));

    auto* warning = new QLabel(
        QStringLiteral("Всё, что записано после выбранной копии, будет потеряно: продажи, документы, платежи. Перед "
                       "заменой программа сделает копию текущей базы — из неё можно будет вернуться."));
    warning->setObjectName(QStringLiteral("restoreWarning"));
    warning->setWordWrap(true);
    AppTheme::setRole(*warning, "notice");

    // The rows widget holds list_ above a stretch, so a short list stays at the top of the scroll
    // area instead of spreading over its height.
    auto* rows = new QWidget;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(2);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addLayout(list_);
    rowsLayout->addStretch(1);
    auto* scroll = new ColumnScrollArea(rows);
    scroll->setObjectName(QStringLiteral("backupList"));
    // The height is fixed, so the dialog keeps one size however many backups are listed; extra
    // rows scroll.
    scroll->setFixedHeight(240);
    listBox_ = scroll;

    confirmation_->setObjectName(QStringLiteral("restoreConfirmationField"));
    confirmationBox_ = labelledField(QStringLiteral("Введите слово ВОССТАНОВИТЬ для подтверждения"), confirmation_);
    // Each keystroke re-checks the word, so the restore button turns on the moment it matches.
    connect(confirmation_, &QLineEdit::textChanged, this, [this] { showChoice(); });

    auto* buttons = new DialogButtons(*this, QStringLiteral("Отмена"), "restoreCancel", QStringLiteral("Восстановить"),
                                      "restoreAccept");
    restoreButton_ = buttons->yes();
    // The button restores; it does not merely accept.
    disconnect(restoreButton_, nullptr, this, nullptr);
    connect(restoreButton_, &QPushButton::clicked, this, [this] { guarded(this, [this] { restore(); }); });

    auto* frame = new DialogFrame(*this, 620);
    frame->setTitle(windowTitle());
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(12);
    layout->addWidget(warning);
    layout->addWidget(listBox_);
    layout->addWidget(empty_);
    layout->addWidget(confirmationBox_);
    layout->addStretch(1);
    frame->setButtons(buttons);
    // A question: closing it restores nothing, whatever was chosen or typed to confirm.
    frame->setAsksBeforeClosing(false);

    // The list follows the view model, for example when a backup is created or removed while the
    // dialog is open.
    connect(&admin_, &AdminViewModel::changed, this, [this] { guarded(this, [this] { showBackups(); }); });
    showBackups();
}

void RestoreBackupDialog::showBackups() {
    // Clears the previous rows first: each layout item is deleted and its widget is passed to
    // discardLater, so every call rebuilds the list from scratch.
    while (QLayoutItem* item = list_->takeAt(0)) {
        discardLater(item->widget());
        delete item;
    }
    const std::vector<BackupFile> backups = admin_.backups();
    bool stillListed = false;
    for (const BackupFile& backup : backups) {
        auto* row =
            new QRadioButton(QString::fromStdString(backup.name()) + QLatin1Char('\n') +
                             dateTimeText(backup.modified()) + QStringLiteral(" · ") + fileSizeText(backup.size()));
        row->setObjectName(QStringLiteral("backupRow"));
        row->setProperty("path", QString::fromStdString(backup.path()));
        group_->addButton(row);
        // The row is checked before its toggled connection below is made, so keeping the earlier
        // choice neither runs the lambda nor moves the focus; chosen_ already holds this path.
        if (backup.path() == chosen_) {
            row->setChecked(true);
            stillListed = true;
        }
        // The path is copied into the lambda by value, so the lambda does not depend on the loop's
        // BackupFile.
        const std::string path = backup.path();
        connect(row, &QRadioButton::toggled, this, [this, path](bool on) {
            // In an exclusive QButtonGroup the row being unchecked also emits toggled; only the
            // row being checked updates the choice.
            if (!on) return;
            // first is true only when nothing was chosen yet: just after opening, or after the
            // chosen file dropped out of the list.
            const bool first = chosen_.empty();
            chosen_ = path;
            showChoice();
            // The word is what is asked next: the field that appears takes the typing.
            if (first) confirmation_->setFocus();
        });
        list_->addWidget(row);
    }
    // If the chosen file is no longer listed, the choice is dropped, so restore cannot target a
    // file the user can no longer see.
    if (!stillListed) chosen_.clear();
    listBox_->setVisible(!backups.empty());
    empty_->setVisible(backups.empty());
    // The choice may have just been cleared, so the confirmation field and the button are
    // recomputed after every rebuild.
    showChoice();
}

// The typed text is trimmed and uppercased, so " восстановить " also matches. Hiding the field
// does not clear its text, so a word typed earlier still counts after a new pick.
void RestoreBackupDialog::showChoice() {
    confirmationBox_->setVisible(!chosen_.empty());
    restoreButton_->setEnabled(!chosen_.empty() &&
                               confirmation_->text().trimmed().toUpper() == QStringLiteral("ВОССТАНОВИТЬ"));
}

void RestoreBackupDialog::restore() {
    // The button is disabled without a choice, but this check also stops a call that arrives with
    // nothing chosen.
    if (chosen_.empty()) return;
    // If restoreBackup throws, the lines after it do not run: message_ stays unset and the dialog
    // stays open.
    const RestoreReport report = admin_.restoreBackup(chosen_);
    const QString safety = QString::fromStdString(report.safetyCopy());
    // A backup whose version is below the current schema gets the "restored and updated" text, for
    // example a backup at 3 with a schema at 5; an equal version gets the plain text.
    message_ = report.backupVersion() < report.schemaVersion()
                   ? QStringLiteral("База восстановлена и обновлена до текущей версии. Копия прежней базы: ") + safety
                   : QStringLiteral("База восстановлена. Копия прежней: ") + safety;
    // Accepting closes the dialog after message_ is set, so message() is ready for whoever opened
    // it.
    accept();
}

}  // namespace kavro
