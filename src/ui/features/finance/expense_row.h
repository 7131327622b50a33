#pragma once

#include <QWidget>

#include "domain/models/expense.h"

namespace kavro {

// One expense of the money page: its category over the date, counterparty, document and note;
// at the right a warning when nothing backs it, the amount and, for those who may, a delete button.
class ExpenseRow : public QWidget {
    Q_OBJECT
public:
    ExpenseRow(const Expense& expense, bool canDelete, QWidget* parent = nullptr);

    // The non-empty ones of the date, counterparty, document number and note, joined by " · ".
    static QString subtitleOf(const Expense& expense);

signals:
    void deleteRequested();
};

}  // namespace kavro
