#pragma once

#include <QDialog>

#include "domain/models/employee.h"

class QLineEdit;

namespace kavro {

class MetricCard;
class PosViewModel;
class SegmentedSelector;

// "Наличные в кассе": the cash on hand and a collection or deposit outside a sale.
class CashDialog : public QDialog {
    Q_OBJECT
public:
    CashDialog(PosViewModel& pos, const Employee& employee, QWidget* parent = nullptr);

private:
    void refresh();
    void record();

    PosViewModel& pos_;
    Employee employee_;
    MetricCard* onHand_;
    SegmentedSelector* type_;
    QLineEdit* amount_;
    QLineEdit* comment_;
};

}  // namespace kavro
