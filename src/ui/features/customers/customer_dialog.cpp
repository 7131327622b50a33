/*
 * Edits one customer's card, or creates a customer when no customer is given, as a column of
 * captioned line edits built inside body_. The constructor fills each field from the given
 * customer. save() reads the fields back and refuses a discount or limit that does not parse,
 * naming the slip under that field, then hands every field to the customers view model. The save
 * button stays disabled while that call runs and is enabled again only if it throws; on success
 * the dialog is accepted.
 */
#include "ui/features/customers/customer_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/field_error.h"
#include "ui/core/widgets/guarded.h"
#include "ui/view_models/customers_view_model.h"

namespace kavro {

namespace {

// Shorthand for turning the customer's std::string fields into Qt text for the line edits.
QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString CustomerDialog::discountText(double percent) {
    // A zero discount shows as an empty field rather than "0", so a customer without a discount
    // opens with nothing typed there.
    if (percent == 0) return {};
    return decimalText(percent, 0, 6);
}

CustomerDialog::CustomerDialog(CustomersViewModel& customers, const std::optional<Customer>& customer, QWidget* parent)
    : QDialog(parent),
      customers_(customers),
      customer_(customer),
      body_(new QWidget(this)),
      save_(new QPushButton(QStringLiteral("Сохранить"))) {
    setObjectName(QStringLiteral("customerDialog"));
    const QString title = customer ? QStringLiteral("Карточка покупателя") : QStringLiteral("Новый покупатель");
    setWindowTitle(title);
    const Customer* c = customer ? &*customer : nullptr;
    // The layout must be set on body_ here, before any addField call, since addField appends
    // through body_->layout().
    auto* fields = new QVBoxLayout(body_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    name_ = addField("customerNameField", QStringLiteral("Имя или наименование"), c ? qt(c->name()) : QString());
    phone_ = addField("customerPhoneField", QStringLiteral("Телефон"), c ? qt(c->phone()) : QString());
    inn_ = addField("customerInnField", QStringLiteral("ИНН"), c ? qt(c->inn()) : QString(),
                    QStringLiteral("Только для организаций и ИП"));
    address_ = addField("customerAddressField", QStringLiteral("Адрес"), c ? qt(c->address()) : QString());
    discount_ = addField("customerDiscountField", QStringLiteral("Постоянная скидка, %"),
                         c ? discountText(c->discountPercent()) : QString());
    // The error label is added right after the discount field so its message sits directly under
    // it; the limit error follows the same order.
    discountError_ = fieldError(*discount_, QStringLiteral("customerDiscountError"));
    fields->addWidget(discountError_);
    // A zero credit limit opens as an empty field, matching the hint that an empty limit forbids
    // selling on credit.
    limit_ = addField("customerLimitField", QStringLiteral("Лимит долга, ₽"),
                      c && c->creditLimitMoney() != Money::zero ? moneyFieldText(c->creditLimitMoney()) : QString(),
                      QStringLiteral("Пусто — продажа в долг запрещена"));
    limitError_ = fieldError(*limit_, QStringLiteral("customerLimitError"));
    fields->addWidget(limitError_);
    note_ = addField("customerNoteField", QStringLiteral("Заметка"), c ? qt(c->note()) : QString());

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("customerCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    save_->setObjectName(QStringLiteral("customerSaveButton"));
    save_->setProperty("filled", true);
    // save() runs inside guarded, which is where an exception it rethrows goes next.
    connect(save_, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });

    auto* frame = new DialogFrame(*this, 480);
    frame->setTitle(title);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(12);
    layout->addWidget(body_);
    frame->setButtons(actionRow({cancel, save_}));
    name_->setFocus();
}

// Each field is a muted caption buddied to its edit, then the edit, then a muted hint only when
// under is non-empty, all appended to body_'s column in that order.
QLineEdit* CustomerDialog::addField(const char* name, const QString& label, const QString& text, const QString& under) {
    auto* edit = new QLineEdit(text, body_);
    edit->setObjectName(QString::fromLatin1(name));
    auto* caption = new QLabel(label, body_);
    caption->setBuddy(edit);
    caption->setProperty("muted", true);
    body_->layout()->addWidget(caption);
    body_->layout()->addWidget(edit);
    if (!under.isEmpty()) {
        auto* hint = new QLabel(under, body_);
        hint->setProperty("muted", true);
        body_->layout()->addWidget(hint);
    }
    return edit;
}

void CustomerDialog::save() {
    // A slip in a number is named under its field, never saved as zero.
    const std::optional<double> discount = typedNumber(discount_->text());
    const std::optional<Money> limit = typedMoney(limit_->text());
    showFieldError(*discountError_, discount ? QString() : QStringLiteral("Введите число"));
    showFieldError(*limitError_, limit ? QString() : QStringLiteral("Введите сумму"));
    if (!discount || !limit) return;
    // Disabling before the write keeps a second click from saving twice while the call runs.
    save_->setEnabled(false);
    try {
        // An existing card is saved under its id; a new card passes no id.
        customers_.save(customer_ ? std::optional<std::int64_t>(customer_->id()) : std::nullopt,
                        name_->text().toStdString(), phone_->text().toStdString(), inn_->text().toStdString(),
                        address_->text().toStdString(), *discount, *limit, note_->text().toStdString());
    } catch (...) {
        // On failure the button is usable again so the user can correct the fields and retry, and
        // the exception goes on unchanged.
        save_->setEnabled(true);
        throw;
    }
    accept();
}

}  // namespace kavro
