#pragma once

#include <QDialog>

class QLineEdit;

namespace kavro {

class SessionViewModel;

// Asks the administrator who came in with the default PIN to choose a PIN of their own, typed
// twice. It may be put off: the shell then says so until the PIN is changed. It closes only once
// the PIN is saved; a refusal is shown in it and leaves the fields as typed.
class OwnPinDialog : public QDialog {
    Q_OBJECT
public:
    OwnPinDialog(SessionViewModel& session, QWidget* parent);

private:
    void save();

    SessionViewModel& session_;
    QLineEdit* pin_;
    QLineEdit* repeated_;
};

}  // namespace kavro
