#pragma once

#include <QDialog>

#include "core/time/period.h"

class QLabel;
class QLineEdit;

namespace kavro {

class MoneyField;
class TaxesViewModel;

// "Патент": the kind of activity, the number, the cost and the days it is valid. A refusal is shown
// in it and the input stays as typed.
class PatentDialog : public QDialog {
    Q_OBJECT
public:
    explicit PatentDialog(TaxesViewModel& taxes, QWidget* parent = nullptr);

    Instant validFrom() const { return validFrom_; }
    Instant validTo() const { return validTo_; }
    void setPeriod(Instant validFrom, Instant validTo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickPeriod();
    void save();

    TaxesViewModel& taxes_;
    QLineEdit* name_;
    QLineEdit* number_;
    MoneyField* cost_;
    QLabel* period_;
    Instant validFrom_ = 0;
    Instant validTo_ = 0;
};

}  // namespace kavro
