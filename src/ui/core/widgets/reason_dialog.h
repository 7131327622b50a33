#pragma once

#include "ui/core/widgets/confirm_dialog.h"

class QLineEdit;

namespace kavro {

// A question whose answer needs a reason: the confirmation with a focused text field under its
// content. The reason is handed over as typed; the operation asked for judges it.
class ReasonDialog : public ConfirmDialog {
    Q_OBJECT
public:
    ReasonDialog(const QString& title, const QString& content, const QString& fieldLabel, const QString& confirmText,
                 QWidget* parent, bool warning = false);

    QString reason() const;
    QLineEdit& field() const { return *field_; }

private:
    QLineEdit* field_;
};

}  // namespace kavro
