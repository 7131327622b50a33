/*
 * Edits a supplier's name, requisites and terms, starting either from an existing supplier or from
 * a default Supplier for a new one. Every line edit is made through addField, which files it in
 * fields_ under its object name, so save and the public field accessor read the form by those
 * names. The constructor lays the edits out on a three-column grid. save checks the payment days
 * and credit limit, carries over the requisites the form does not show, and hands everything to
 * SuppliersViewModel::save with the supplier's id, or none for a new one. The dialog is accepted
 * only after that call returns.
 */
#include "ui/features/suppliers/supplier_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/field_error.h"
#include "ui/core/widgets/guarded.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    // The buddy lets the caption's mnemonic move focus to its edit.
    label->setBuddy(buddy);
    label->setProperty("muted", true);
    return label;
}

QLabel* hint(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    QFont font = label->font();
    // Hints are drawn at 85% of the label's font size, e.g. 10 pt becomes 8.5 pt.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    AppTheme::setRole(*line, "divider");
    return line;
}

// A whole number of days as typed; an empty field is 0 and anything else gives none.
std::optional<std::int64_t> typedDays(const QString& text) {
    const std::string trimmed = text.trimmed().toStdString();
    // Matches the form, which shows zero days as an empty field.
    if (trimmed.empty()) return 0;
    std::int64_t value = 0;
    // from_chars must consume the whole trimmed text. "30" and " 30 " give 30, while "30д" stops
    // early and gives none, and a value past the int64 range ends with an error and gives none
    // too.
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return value;
}

}  // namespace

SupplierDialog::SupplierDialog(SuppliersViewModel& suppliers, const std::optional<Supplier>& supplier, QWidget* parent)
    : QDialog(parent),
      suppliers_(suppliers),
      supplier_(supplier),
      saveButton_(new QPushButton(QStringLiteral("Сохранить"))) {
    setObjectName(QStringLiteral("supplierDialog"));
    const QString title = supplier ? QStringLiteral("Реквизиты поставщика") : QStringLiteral("Новый поставщик");
    setWindowTitle(title);
    const Supplier blank;
    // A new supplier's fields start from a default Supplier's values.
    const Supplier& s = supplier ? *supplier : blank;
    const SupplierRequisites& r = s.requisites();

    auto* name = addField("supplierNameField", qt(s.name()));
    auto* fullName = addField("supplierFullNameField", qt(r.fullName()));
    auto* inn = addField("supplierInnField", qt(r.inn()));
    auto* kpp = addField("supplierKppField", qt(r.kpp()));
    auto* address = addField("supplierAddressField", qt(r.legalAddress()));
    auto* phone = addField("supplierPhoneField", qt(s.phone()));
    auto* email = addField("supplierEmailField", qt(r.email()));
    auto* bank = addField("supplierBankField", qt(r.bankName()));
    auto* account = addField("supplierAccountField", qt(r.bankAccount()));
    auto* bik = addField("supplierBikField", qt(r.bankBik()));
    auto* contract = addField("supplierContractField", qt(r.contractNumber()));
    // Zero days show as empty, and typedDays reads empty back as 0, so an untouched field saves
    // what it held.
    auto* days = addField("supplierDaysField", r.paymentDays() == 0 ? QString() : QString::number(r.paymentDays()));
    days->setInputMethodHints(Qt::ImhDigitsOnly);
    // The error labels are kept for save, which sets or clears their text.
    daysError_ = fieldError(*days, QStringLiteral("supplierDaysError"));
    auto* limit = addField("supplierLimitField",
                           r.creditLimitMoney() == Money::zero ? QString() : moneyFieldText(r.creditLimitMoney()));
    limit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    limitError_ = fieldError(*limit, QStringLiteral("supplierLimitError"));
    auto* note = addField("supplierNoteField", qt(s.note()));

    // Three columns of one width: a field spans as many as what it holds needs (the account's 20
    // digits two, the BIK's nine one), whatever the lines under the fields ask.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Equal stretch makes the three columns one width, so a span of two is twice a span of one.
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    int row = 0;
    // The caption, the edit and the optional hint each take a full-width row of their own, and row
    // advances past each one.
    auto wide = [&](const QString& label, QLineEdit* edit, const QString& under = {}) {
        grid->addWidget(caption(label, edit), row++, 0, 1, 3);
        grid->addWidget(edit, row++, 0, 1, 3);
        if (!under.isEmpty()) grid->addWidget(hint(under), row++, 0, 1, 3);
    };
    // Two captions share one row and their edits the next, the first spanning spanA columns and
    // the second the rest. With spanA 2 the first takes columns 0–1 and the second takes column 2.
    auto pair = [&](const QString& a, QLineEdit* ea, int spanA, const QString& b, QLineEdit* eb) {
        grid->addWidget(caption(a, ea), row, 0, 1, spanA);
        grid->addWidget(caption(b, eb), row++, spanA, 1, 3 - spanA);
        grid->addWidget(ea, row, 0, 1, spanA);
        grid->addWidget(eb, row++, spanA, 1, 3 - spanA);
    };
    wide(QStringLiteral("Название"), name, QStringLiteral("Как называете между собой"));
    wide(QStringLiteral("Полное наименование"), fullName, QStringLiteral("Пойдёт в документы"));
    pair(QStringLiteral("ИНН"), inn, 2, QStringLiteral("КПП"), kpp);
    wide(QStringLiteral("Юридический адрес"), address);
    // An address of mail is the longer of the two.
    pair(QStringLiteral("Телефон"), phone, 1, QStringLiteral("Email"), email);
    grid->addWidget(divider(), row++, 0, 1, 3);
    wide(QStringLiteral("Банк"), bank);
    pair(QStringLiteral("Расчётный счёт"), account, 2, QStringLiteral("БИК"), bik);
    grid->addWidget(divider(), row++, 0, 1, 3);
    pair(QStringLiteral("Договор №"), contract, 2, QStringLiteral("Отсрочка, дней"), days);
    // The days hint and its error sit in column 2 under the days edit, on the two rows after the
    // pair, and row is stepped past both.
    grid->addWidget(hint(QStringLiteral("Через сколько платить")), row, 2);
    grid->addWidget(daysError_, ++row, 2);
    ++row;
    wide(QStringLiteral("Лимит задолженности, ₽"), limit,
         QStringLiteral("Программа предупредит о превышении"));
    // The limit's error goes under its hint, across all three columns.
    grid->addWidget(limitError_, row++, 0, 1, 3);
    wide(QStringLiteral("Заметка"), note);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("supplierCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    saveButton_->setObjectName(QStringLiteral("supplierSaveButton"));
    saveButton_->setProperty("filled", true);
    // Save runs inside guarded, and save rethrows its failures after restoring the button.
    connect(saveButton_, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });

    // Fourteen fields do not fit a low window: they scroll, the buttons stay.
    auto* frame = new DialogFrame(*this, 560);
    frame->setTitle(title);
    frame->body()->addLayout(grid);
    frame->body()->addStretch(1);
    frame->setButtons(actionRow({cancel, saveButton_}));
    name->setFocus();
}

QLineEdit* SupplierDialog::addField(const char* name, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    // The key is the object name. field() looks it up with at, so a name never added throws
    // std::out_of_range.
    fields_[name] = edit;
    return edit;
}

void SupplierDialog::save() {
    const std::optional<std::int64_t> days = typedDays(field("supplierDaysField")->text());
    const std::optional<Money> limit = typedMoney(field("supplierLimitField")->text());
    // A slip in a number is named under its field, never saved as zero.
    showFieldError(*daysError_, days ? QString() : QStringLiteral("Введите целое число дней"));
    showFieldError(*limitError_, limit ? QString() : QStringLiteral("Введите сумму"));
    if (!days || !limit) return;

    SupplierRequisites::Fields kept;
    // Requisites the form does not show are copied from the existing supplier; for a new one they
    // stay at their defaults.
    if (supplier_) {
        const SupplierRequisites& r = supplier_->requisites();
        kept.ogrn = r.ogrn();
        kept.actualAddress = r.actualAddress();
        kept.correspondentAccount = r.correspondentAccount();
        kept.contactPerson = r.contactPerson();
        kept.contractDate = r.contractDate();
    }
    // Reads a field's text by the name it was added under.
    auto text = [this](const char* name) { return field(name)->text().toStdString(); };
    kept.fullName = text("supplierFullNameField");
    kept.inn = text("supplierInnField");
    kept.kpp = text("supplierKppField");
    kept.legalAddress = text("supplierAddressField");
    kept.bankName = text("supplierBankField");
    kept.bankBik = text("supplierBikField");
    kept.bankAccount = text("supplierAccountField");
    kept.email = text("supplierEmailField");
    kept.contractNumber = text("supplierContractField");
    kept.paymentDays = *days;
    kept.creditLimitMoney = *limit;

    // One save per click, however fast the clicks come.
    saveButton_->setEnabled(false);
    // The button comes back only if the call throws; on success the dialog is accepted and closes.
    try {
        // No id asks for a new supplier. Name, note and phone go separately from the requisites.
        suppliers_.save(supplier_ ? std::optional<std::int64_t>(supplier_->id()) : std::nullopt,
                        text("supplierNameField"), text("supplierNoteField"), text("supplierPhoneField"),
                        SupplierRequisites(kept));
    } catch (...) {
        saveButton_->setEnabled(true);
        // Rethrown so the failure reaches guarded with the button usable again.
        throw;
    }
    accept();
}

}  // namespace kavro
