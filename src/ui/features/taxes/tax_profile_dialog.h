#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace kavro {

class SegmentedSelector;
class TaxesViewModel;

// "Налоговый режим": the business form, one of the three tax systems (none is not offered) and
// whether the business has employees. Before any profile is saved it offers a sole proprietor on
// the simplified system on income, without employees.
class TaxProfileDialog : public QDialog {
    Q_OBJECT
public:
    explicit TaxProfileDialog(TaxesViewModel& taxes, QWidget* parent = nullptr);

private:
    void save();

    TaxesViewModel& taxes_;
    SegmentedSelector* form_;
    QRadioButton* psn_;
    QRadioButton* usnIncome_;
    QRadioButton* usnIncomeExpense_;
    QCheckBox* employees_;
};

}  // namespace kavro
