#pragma once

#include <QDialog>
#include <cstdint>

#include "core/time/period.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kavro {

class FinanceViewModel;
class SegmentedSelector;

// "Расход магазина": records one expense of the employee against a category. It closes once the
// view model has recorded it; a refusal is shown in it and the input stays as typed.
class ExpenseDialog : public QDialog {
    Q_OBJECT
public:
    ExpenseDialog(FinanceViewModel& finance, std::int64_t employeeId, QWidget* parent = nullptr);

    Instant spentAt() const { return spentAt_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickDate();
    void showDate();
    void record();

    FinanceViewModel& finance_;
    std::int64_t employeeId_;
    Instant spentAt_;
    QComboBox* category_;
    QLineEdit* amount_;
    QLabel* amountError_;
    SegmentedSelector* method_;
    QLineEdit* counterparty_;
    QLineEdit* document_;
    QLineEdit* note_;
    QLabel* date_;
};

}  // namespace kavro
