/*
 * A modal dialog that adds suppliers and lists those the SuppliersViewModel holds, optionally with
 * an archive button on each row. add hands the typed fields to the view model's save; rebuild, run
 * at construction and on every changed signal, empties the scrolling column and refills it with
 * one row per supplier, or a single status label when there are none. askArchive asks for
 * confirmation before calling archive with the row's id.
 */
#include "ui/features/documents/suppliers_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "domain/models/supplier.h"
#include "domain/models/supplier_requisites.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/list_row.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro {

SuppliersDialog::SuppliersDialog(SuppliersViewModel& suppliers, bool mayArchive, QWidget* parent)
    : QDialog(parent),
      suppliers_(suppliers),
      mayArchive_(mayArchive),
      name_(new QLineEdit),
      phone_(new QLineEdit),
      note_(new QLineEdit),
      list_(new QVBoxLayout) {
    setObjectName(QStringLiteral("suppliersDialog"));
    setWindowTitle(QStringLiteral("Поставщики"));
    setModal(true);
    name_->setObjectName(QStringLiteral("supplierNameField"));
    name_->setPlaceholderText(QStringLiteral("Название"));
    phone_->setObjectName(QStringLiteral("supplierPhoneField"));
    phone_->setPlaceholderText(QStringLiteral("Телефон"));
    note_->setObjectName(QStringLiteral("supplierNoteField"));
    note_->setPlaceholderText(QStringLiteral("Комментарий"));
    auto* addButton = new IconButton(QStringLiteral("addSupplierButton"), AppIcons::Kind::plus, AppTheme::primary(),
                                     QStringLiteral("Добавить поставщика"));
    auto* done = new QPushButton(QStringLiteral("Готово"));
    done->setObjectName(QStringLiteral("suppliersDone"));
    done->setProperty("filled", true);

    auto* fields = new QHBoxLayout;
    fields->addWidget(name_, 3);
    fields->addWidget(phone_, 2);
    fields->addWidget(addButton);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("suppliersList"));
    // On the dialog's own background, not the window's grey.
    column->setAutoFillBackground(false);
    column->setLayout(list_);
    // With no margins, rows line up with the fields above.
    list_->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(column);

    auto* frame = new DialogFrame(*this, 520, DialogFrame::Body::filling, 480);
    frame->setTitle(QStringLiteral("Поставщики"));
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(10);
    layout->addLayout(fields);
    layout->addWidget(note_);
    layout->addWidget(scroll, 1);
    frame->setButtons(actionRow({done}));

    // "Готово" only closes the dialog; suppliers are saved as they are added, not on accept.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(addButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { add(); }); });
    connect(&suppliers_, &SuppliersViewModel::changed, this, [this] { guarded(this, [this] { rebuild(); }); });
    // Fills the list once before any changed signal arrives, then puts the caret in the name
    // field.
    rebuild();
    name_->setFocus();
}

void SuppliersDialog::add() {
    // A refusal ("Введите поставщика") leaves the fields as typed.
    suppliers_.save(std::nullopt, name_->text().toStdString(), note_->text().toStdString(),
                    phone_->text().toStdString(), SupplierRequisites());
    name_->clear();
    phone_->clear();
    note_->clear();
    name_->setFocus();
}

void SuppliersDialog::rebuild() {
    // takeAt(0) is repeated until it returns null; the trailing stretch has no widget, and
    // deleting its null widget() does nothing.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<Supplier>& suppliers = suppliers_.suppliers();
    // When the list is empty, a load error wins over "loading", which wins over the hint for
    // adding the first supplier.
    if (suppliers.empty()) {
        auto* empty = new QLabel(!suppliers_.loadError().empty() ? QString::fromStdString(suppliers_.loadError())
                                 : suppliers_.loading()          ? QStringLiteral("Загрузка…")
                                                        : QStringLiteral("Поставщиков пока нет.\nДобавьте первого "
                                                                         "кнопкой «Добавить поставщика»."));
        // Plain text keeps an error message from being read as rich text.
        empty->setTextFormat(Qt::PlainText);
        empty->setWordWrap(true);
        empty->setObjectName(QStringLiteral("suppliersEmpty"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("muted", true);
        list_->addWidget(empty);
    }
    for (const Supplier& supplier : suppliers) list_->addWidget(line(supplier));
    // The stretch after the rows keeps them at the top of the scroll area.
    list_->addStretch(1);
}

QWidget* SuppliersDialog::line(const Supplier& supplier) {
    // The subtitle joins the phone and the note with " · ": both give "phone · note", only one
    // gives just that part, and neither gives an empty subtitle.
    QStringList subtitle;
    if (!supplier.phone().empty()) subtitle << QString::fromStdString(supplier.phone());
    if (!supplier.note().empty()) subtitle << QString::fromStdString(supplier.note());
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::icon(AppIcons::Kind::lorry, AppTheme::primary()).pixmap(22, 22));
    const QString name = QString::fromStdString(supplier.name());
    auto* row = new ListRow(icon, name, subtitle.join(QStringLiteral(" · ")), {});
    row->setObjectName(QStringLiteral("supplierRow_") + QString::number(supplier.id()));
    // Without mayArchive_ the row has no archive button at all.
    if (mayArchive_) {
        auto* archive = new IconButton(QStringLiteral("archiveSupplierButton"), AppIcons::Kind::archive,
                                       AppTheme::onSurfaceVariant(), QStringLiteral("В архив"), 20, row);
        row->layout()->addWidget(archive);
        // The id and name are copied into the lambda because the supplier reference is not kept
        // past this call.
        const std::int64_t id = supplier.id();
        connect(archive, &QToolButton::clicked, this,
                [this, id, name] { guarded(this, [&] { askArchive(id, name); }); });
    }
    return row;
}

void SuppliersDialog::askArchive(std::int64_t id, const QString& name) {
    auto* question = new ConfirmDialog(
        QStringLiteral("Отправить поставщика в архив?"),
        QStringLiteral("«%1» пропадёт из списков вместе с долгом перед ним; вернуть его отсюда нельзя.").arg(name),
        QStringLiteral("В архив"), this, true);
    // The name was typed by someone: never read as markup.
    question->findChild<QLabel*>(QStringLiteral("confirmContent"))->setTextFormat(Qt::PlainText);
    // Confirming archives by id; the view model's changed signal then triggers rebuild, which
    // redraws the list.
    openDialog(this, question, [this, id](ConfirmDialog&) { suppliers_.archive(id); });
}

}  // namespace kavro
