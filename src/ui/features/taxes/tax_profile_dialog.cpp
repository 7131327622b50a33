/*
 * Dialog that edits the tax profile: the business form, one of three regimes, and whether there
 * are employees. The constructor reads TaxesViewModel::profile once and presets the controls from
 * it. save reads the controls back and passes the form, the employees flag and the regime to
 * saveProfile, accepting only after that call returns. The three regime radio buttons share one
 * exclusive QButtonGroup, and the constructor always checks one of them.
 */
#include "ui/features/taxes/tax_profile_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "domain/tax/tax_profile.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/taxes_view_model.h"

namespace kavro {

namespace {

// Adds a radio button both to the shared group, which makes the regime choice exclusive, and to
// the layout. It is returned so the dialog can read it at save.
QRadioButton* regimeRow(QVBoxLayout* layout, QButtonGroup* group, const QString& text, const char* name) {
    auto* button = new QRadioButton(text);
    button->setObjectName(QString::fromLatin1(name));
    group->addButton(button);
    layout->addWidget(button);
    return button;
}

}  // namespace

TaxProfileDialog::TaxProfileDialog(TaxesViewModel& taxes, QWidget* parent)
    : QDialog(parent), taxes_(taxes), form_(new SegmentedSelector), employees_(new QCheckBox) {
    setObjectName(QStringLiteral("taxProfileDialog"));
    const QString title = QStringLiteral("Налоговый режим");
    setWindowTitle(title);
    const TaxProfile profile = taxes_.profile();

    form_->setObjectName(QStringLiteral("businessForm"));
    form_->addSegment(QStringLiteral("ip"), QStringLiteral("ИП"), AppIcons::Kind::person);
    form_->addSegment(QStringLiteral("ooo"), QStringLiteral("ООО"), AppIcons::Kind::badge);
    // save hands the selected key straight to parseBusinessForm. The segment keys therefore have
    // to be strings that businessFormCode gives and parseBusinessForm reads.
    form_->setValue(QString::fromStdString(businessFormCode(profile.businessForm())));

    auto* frame = new DialogFrame(*this, 440);
    frame->setTitle(title);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(10);
    layout->addWidget(form_);
    // Parented to the dialog, so the group lives as long as the buttons it holds.
    auto* group = new QButtonGroup(this);
    psn_ = regimeRow(layout, group, QStringLiteral("Патент (ПСН)"), "psnRegime");
    usnIncome_ = regimeRow(layout, group, QStringLiteral("УСН «Доходы»"), "usnIncomeRegime");
    usnIncomeExpense_ =
        regimeRow(layout, group, QStringLiteral("УСН «Доходы минус расходы»"), "usnIncomeExpenseRegime");
    QLabel* subtitle = hintLabel(QStringLiteral("Регистр расходов — в следующей версии; доходная часть уже готовится"));
    subtitle->setContentsMargins(26, 0, 0, 0);
    layout->addWidget(subtitle);
    switch (profile.regime()) {
        case TaxRegime::psn:
            psn_->setChecked(true);
            break;
        case TaxRegime::usnIncomeExpense:
            usnIncomeExpense_->setChecked(true);
            break;
        // A profile with no regime opens with УСН «Доходы» checked, so saving it unchanged stores
        // usnIncome.
        case TaxRegime::none:
        case TaxRegime::usnIncome:
            usnIncome_->setChecked(true);
            break;
    }
    layout->addSpacing(4);
    employees_->setObjectName(QStringLiteral("hasEmployees"));
    employees_->setText(QStringLiteral("Есть работники"));
    employees_->setChecked(profile.hasEmployees());
    layout->addWidget(employees_);
    QLabel* employeesNote = hintLabel(QStringLiteral("Влияет на уменьшение налога на взносы"));
    employeesNote->setContentsMargins(26, 0, 0, 0);
    layout->addWidget(employeesNote);
    layout->addSpacing(8);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("profileCancel"));
    auto* saveButton = new QPushButton(QStringLiteral("Сохранить"));
    saveButton->setObjectName(QStringLiteral("profileSave"));
    saveButton->setProperty("filled", true);
    frame->setButtons(actionRow({cancel, saveButton}));

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
}

void TaxProfileDialog::save() {
    // Checked in the order psn, then income minus expenses, with usnIncome as the fallback. Since
    // one button is always checked, the fallback matches the usnIncome button.
    const TaxRegime regime = psn_->isChecked()                ? TaxRegime::psn
                             : usnIncomeExpense_->isChecked() ? TaxRegime::usnIncomeExpense
                                                              : TaxRegime::usnIncome;
    taxes_.saveProfile(parseBusinessForm(form_->value().toStdString()), employees_->isChecked(), regime);
    // Reached only when saveProfile returns normally; otherwise the dialog stays open with its
    // choices.
    accept();
}

}  // namespace kavro
