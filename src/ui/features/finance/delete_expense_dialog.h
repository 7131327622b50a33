#pragma once

#include <QDialog>

class QLineEdit;

namespace kavro {

class Expense;

// "Удалить расход?": names the expense and asks the reason, which the audit log keeps. It checks
// nothing itself: an empty reason is the repository's to refuse.
class DeleteExpenseDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeleteExpenseDialog(const Expense& expense, QWidget* parent = nullptr);

    QString reason() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* reason_;
};

}  // namespace kavro
