/*
 * Shows the audit log as a filter combo, a busy bar, a list drawn by AuditEntryDelegate, and an
 * empty-state label, all driven by an AuditLogModel that reads through BackgroundReads. Choosing a
 * filter passes its action key to the model, with nullopt standing for all actions. The model's
 * loadingChanged signal drives showState, and readFailed shows an error message over the dialog.
 * The first setFilter call comes only after both signals are connected, so whatever it emits is
 * already handled.
 */
#include "ui/features/settings/audit_log_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/settings/audit_entry_delegate.h"
#include "ui/view_models/audit_log_model.h"

namespace kavro {

namespace {

// Pairs of stored action key and shown title. The empty key is the "all actions" entry, and the
// keys become the combo items' data.
const char* const filters[][2] = {
    {"", "Все действия"},
    {"product.price", "Изменения цены"},
    {"sale.discount", "Скидки"},
    {"sale.returned", "Возвраты"},
    {"document.cancelled", "Отмены документов"},
    {"cash.moved", "Касса"},
    {"employee.permissions", "Права сотрудников"},
    {"backup.restored", "Восстановление базы"},
};

}  // namespace

AuditLogDialog::AuditLogDialog(BackgroundReads& reads, QWidget* parent)
    : QDialog(parent),
      model_(new AuditLogModel(reads, this)),
      filter_(new QComboBox),
      list_(new QListView),
      empty_(new QLabel(QStringLiteral("Записей нет.\nДругие действия покажет фильтр «Показывать»."))),
      progress_(new QProgressBar) {
    setObjectName(QStringLiteral("auditLogDialog"));
    setWindowTitle(QStringLiteral("Журнал действий"));
    filter_->setObjectName(QStringLiteral("auditFilter"));
    for (const auto& [action, title] : filters) filter_->addItem(QString::fromUtf8(title), QString::fromUtf8(action));
    // The empty data of the first entry maps to nullopt. Any other entry filters by its exact key.
    connect(filter_, &QComboBox::currentIndexChanged, this, [this] {
        const std::string action = filter_->currentData().toString().toStdString();
        model_->setFilter(action.empty() ? std::nullopt : std::optional<std::string>(action));
    });
    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("Показывать"));
    filterLabel->setBuddy(filter_);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_, 1);

    list_->setObjectName(QStringLiteral("auditList"));
    list_->setModel(model_);
    list_->setItemDelegate(new AuditEntryDelegate(list_));
    // Uniform sizes are exact here, because the delegate's sizeHint depends only on the font and
    // never on the entry.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    empty_->setObjectName(QStringLiteral("auditEmptyText"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("muted", true);
    progress_->setObjectName(QStringLiteral("auditProgress"));
    // A range of 0..0 turns the bar into an indeterminate busy indicator. It is kept 4 px high
    // with no text.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);

    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    close->setObjectName(QStringLiteral("closeAuditButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* frame = new DialogFrame(*this, 720, DialogFrame::Body::filling, 520);
    frame->setTitle(windowTitle());
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(10);
    layout->addLayout(filterRow);
    layout->addWidget(progress_);
    layout->addWidget(list_, 1);
    // The list and the empty text both take the stretch, and showState keeps only one of them
    // visible.
    layout->addWidget(empty_, 1);
    layout->addWidget(hintLabel(QStringLiteral("Записи журнала нельзя изменить или удалить.")));
    frame->setButtons(actionRow({close}));
    // It shows the journal and records nothing: a filter chosen is no change to keep.
    frame->setAsksBeforeClosing(false);

    connect(model_, &AuditLogModel::loadingChanged, this, [this] { showState(); });
    connect(model_, &AuditLogModel::readFailed, this, [this](std::exception_ptr error) { showError(this, error); });
    model_->setFilter(std::nullopt);
}

void AuditLogDialog::showState() {
    // "None" holds only after loading ends with zero rows. During a load the list stays shown and
    // the empty text cannot flash.
    const bool none = !model_->loading() && model_->rowCount() == 0;
    progress_->setVisible(model_->loading());
    list_->setVisible(!none);
    empty_->setVisible(none);
}

}  // namespace kavro
