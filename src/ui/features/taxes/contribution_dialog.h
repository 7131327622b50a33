#pragma once

#include <QDialog>

class QLineEdit;

namespace kavro {

class DateChoice;
class MoneyField;
class TaxesViewModel;

// "Уплаченный страховой взнос": the amount, a comment and the day it was paid. A refusal is shown
// in it and the input stays as typed.
class ContributionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContributionDialog(TaxesViewModel& taxes, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void record();

    TaxesViewModel& taxes_;
    MoneyField* amount_;
    QLineEdit* note_;
    DateChoice* paidAt_;
};

}  // namespace kavro
