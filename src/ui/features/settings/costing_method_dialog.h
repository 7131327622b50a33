#pragma once

#include <QDialog>

#include "domain/stock/costing_method.h"

class QRadioButton;

namespace kavro {

class AdminViewModel;

// "Расчёт себестоимости": the choice between the weighted average and FIFO.
class CostingMethodDialog : public QDialog {
    Q_OBJECT
public:
    CostingMethodDialog(AdminViewModel& admin, QWidget* parent = nullptr);

    CostingMethod chosen() const;

private:
    void save();

    AdminViewModel& admin_;
    QRadioButton* average_;
    QRadioButton* fifo_;
};

}  // namespace kavro
