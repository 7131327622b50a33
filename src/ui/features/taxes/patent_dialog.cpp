/*
 * Dialog that saves a patent through TaxesViewModel: the activity name, the number, the cost and a
 * validity period. The period lives in validFrom_ and validTo_ and is shown in one label, and
 * setPeriod is the only method here that writes them, so the label and the fields agree. The
 * constructor presets the current local year, the Изменить button lets a PeriodPickerDialog
 * replace it, and save sends all five values to savePatent before accepting.
 */
#include "ui/features/taxes/patent_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ctime>

#include "core/time/app_clock.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/money_field.h"
#include "ui/core/widgets/period_picker_dialog.h"
#include "ui/view_models/taxes_view_model.h"

namespace kavro {

namespace {

// Creates an unparented line edit with an object name, used for the name and number fields.
QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

PatentDialog::PatentDialog(TaxesViewModel& taxes, QWidget* parent)
    : QDialog(parent),
      taxes_(taxes),
      name_(field("patentNameField")),
      number_(field("patentNumberField")),
      cost_(new MoneyField(QStringLiteral("patentCostField"))),
      period_(new QLabel) {
    setObjectName(QStringLiteral("patentDialog"));
    const QString title = QStringLiteral("Патент");
    setWindowTitle(title);
    period_->setObjectName(QStringLiteral("patentPeriodLine"));
    auto* change = new QPushButton(QStringLiteral("Изменить"));
    change->setObjectName(QStringLiteral("patentPeriodButton"));
    // Not auto-default, so pressing Enter in a field does not open the period picker.
    change->setAutoDefault(false);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(period_);
    periodRow->addWidget(change);
    periodRow->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("patentCancel"));
    auto* saveButton = new QPushButton(QStringLiteral("Сохранить"));
    saveButton->setObjectName(QStringLiteral("patentSave"));
    saveButton->setProperty("filled", true);

    auto* frame = new DialogFrame(*this, 420);
    frame->setTitle(title);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(6);
    layout->addSpacing(6);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(6);
    addLabelled(fields, QStringLiteral("Вид деятельности"), name_);
    addLabelled(fields, QStringLiteral("Номер патента"), number_);
    addLabelled(fields, QStringLiteral("Стоимость патента, ₽"), cost_);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addLayout(periodRow);
    layout->addSpacing(8);
    frame->setButtons(actionRow({cancel, saveButton}));

    // tm_year counts years from 1900, hence the +1900. The default period runs from 1 January to
    // 31 December of the current local year.
    const int year = localTime(AppClock().now()).tm_year + 1900;
    setPeriod(localInstant(year, 1, 1), localInstant(year, 12, 31));

    connect(change, &QPushButton::clicked, this, [this] { guarded(this, [this] { pickPeriod(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
}

void PatentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    name_->setFocus();
}

void PatentDialog::setPeriod(Instant validFrom, Instant validTo) {
    validFrom_ = validFrom;
    validTo_ = validTo;
    period_->setText(QStringLiteral("Период: ") + dateText(validFrom_) + QStringLiteral(" — ") + dateText(validTo_));
}

void PatentDialog::pickPeriod() {
    // The picker opens on the current period as calendar days. Its callback writes the picker's
    // first and last day back as midnights through setPeriod, which also updates the label.
    openDialog(
        this, new PeriodPickerDialog(calendarDate(validFrom_), calendarDate(validTo_), this, QDate(2030, 1, 1)),
        [this](PeriodPickerDialog& picker) { setPeriod(midnightOf(picker.first()), midnightOf(picker.last())); });
}

void PatentDialog::save() {
    const std::optional<Money> cost = cost_->value();
    // Only the cost is checked here. An empty name or number is passed on as typed, and with no
    // amount nothing is saved and the dialog stays open.
    if (!cost) return;
    taxes_.savePatent(*cost, name_->text().toStdString(), number_->text().toStdString(), validFrom_, validTo_);
    // Reached only when savePatent returns normally, so the dialog closes only after a save.
    accept();
}

}  // namespace kavro
