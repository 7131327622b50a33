#pragma once

#include <QDialog>

#include "core/time/period.h"
#include "domain/models/supplier.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro {

class DateChoice;

class SegmentedSelector;
class SessionViewModel;
class SuppliersViewModel;

// Records a payment, an advance, a refund from the supplier or an adjustment of the account.
class SupplierPaymentDialog : public QDialog {
    Q_OBJECT
public:
    SupplierPaymentDialog(SuppliersViewModel& suppliers, SessionViewModel& session, const Supplier& supplier,
                          QWidget* parent = nullptr);

private:
    void updateNotes();
    // The notes of the present choice, or every note (the tallest form).
    void showNotes(bool all);
    void record();

    SuppliersViewModel& suppliers_;
    SessionViewModel& session_;
    Supplier supplier_;
    QComboBox* kind_;
    QLineEdit* amount_;
    SegmentedSelector* method_;
    QLabel* cashNote_;
    QLineEdit* comment_;
    QLabel* adjustmentNote_;
    DateChoice* date_;
    QPushButton* record_;
    // The moment the dialog opened: the payment's time unless another day is chosen.
    Instant opened_;
};

}  // namespace kavro
