#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLineEdit;

namespace kavro {

class DateChoice;
class FinanceViewModel;
class MoneyField;
class SegmentedSelector;

// "Расход магазина": records one expense of the employee against a category. It closes once the
// view model has recorded it; a refusal is shown in it and the input stays as typed.
class ExpenseDialog : public QDialog {
    Q_OBJECT
public:
    ExpenseDialog(FinanceViewModel& finance, std::int64_t employeeId, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void record();

    FinanceViewModel& finance_;
    std::int64_t employeeId_;
    QComboBox* category_;
    MoneyField* amount_;
    SegmentedSelector* method_;
    QLineEdit* counterparty_;
    QLineEdit* document_;
    QLineEdit* note_;
    DateChoice* date_;
};

}  // namespace kavro
