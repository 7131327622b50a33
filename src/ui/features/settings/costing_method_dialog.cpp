/*
 * Offers the weighted average and FIFO as two radio choices, preselected from AdminViewModel,
 * above a note on how the choice affects reports. The Save button's existing connections to this
 * dialog are dropped and replaced by one that runs save inside guarded. save writes the chosen
 * method through AdminViewModel and only then accepts, so an exception from setCostingMethod
 * leaves the dialog open.
 */
#include "ui/features/settings/costing_method_dialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/admin_view_model.h"

namespace kavro {

namespace {

// One choice: the radio button over a wrapped hint indented 24 px, so the hint lines up under the
// button's text.
QWidget* methodRow(QRadioButton* button, const QString& subtitle) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(button);
    QLabel* note = hintLabel(subtitle);
    note->setWordWrap(true);
    note->setContentsMargins(24, 0, 0, 0);
    column->addWidget(note);
    return row;
}

}  // namespace

CostingMethodDialog::CostingMethodDialog(AdminViewModel& admin, QWidget* parent)
    : QDialog(parent),
      admin_(admin),
      average_(new QRadioButton(QStringLiteral("Средневзвешенная"))),
      fifo_(new QRadioButton(QStringLiteral("ФИФО (первым пришёл — первым ушёл)"))) {
    setObjectName(QStringLiteral("costingMethodDialog"));
    setWindowTitle(QStringLiteral("Расчёт себестоимости"));
    average_->setObjectName(QStringLiteral("costingAverage"));
    fifo_->setObjectName(QStringLiteral("costingFifo"));
    // A QButtonGroup is exclusive by default, so checking one method unchecks the other.
    auto* group = new QButtonGroup(this);
    group->addButton(average_);
    group->addButton(fifo_);
    (admin_.costingMethod() == CostingMethod::fifo ? fifo_ : average_)->setChecked(true);

    QLabel* note = hintLabel(
        QStringLiteral("Метод влияет на прибыль в отчётах. Уже проведённые продажи сохраняют свою себестоимость — "
                       "менять их задним числом программа не будет. Способ учёта закрепляется в учётной политике, "
                       "согласуйте его с бухгалтером."),
        QStringLiteral("costingNote"));
    note->setWordWrap(true);

    auto* buttons =
        new DialogButtons(*this, QStringLiteral("Отмена"), "costingCancel", QStringLiteral("Сохранить"), "costingSave");
    // Removes every connection from the Save button to this dialog, whatever DialogButtons wired,
    // so the dialog accepts only by way of save.
    disconnect(buttons->yes(), nullptr, this, nullptr);
    connect(buttons->yes(), &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });

    auto* frame = new DialogFrame(*this, 520);
    frame->setTitle(windowTitle());
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(10);
    layout->addWidget(
        methodRow(average_, QStringLiteral("Все партии усредняются — проще и устойчивее к скачкам закупочных цен")));
    layout->addWidget(
        methodRow(fifo_, QStringLiteral("Списывается то, что пришло раньше — точнее отражает движение товара")));
    layout->addWidget(note);
    frame->setButtons(buttons);
}

CostingMethod CostingMethodDialog::chosen() const {
    return fifo_->isChecked() ? CostingMethod::fifo : CostingMethod::average;
}

void CostingMethodDialog::save() {
    admin_.setCostingMethod(chosen());
    accept();
}

}  // namespace kavro
