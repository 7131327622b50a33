#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavro {

class SessionViewModel;

// "Закрытие смены": the shift's figures and a blind count of the drawer. The expected cash stays
// hidden until asked for or until the close was refused, so the count is the cashier's own.
class CloseShiftDialog : public QDialog {
    Q_OBJECT
public:
    explicit CloseShiftDialog(SessionViewModel& session, QWidget* parent = nullptr);

    bool expectedShown() const { return expectedShown_; }

private:
    void refresh();
    void closeShift();

    SessionViewModel& session_;
    bool expectedShown_ = false;
    QLineEdit* counted_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QWidget* expectedBlock_ = nullptr;
    QLabel* expected_ = nullptr;
    QLabel* differenceLabel_ = nullptr;
    QLabel* difference_ = nullptr;
    QPushButton* showExpected_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace kavro
