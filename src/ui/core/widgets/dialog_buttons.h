#pragma once

#include <QHBoxLayout>
#include <QPushButton>

class QDialog;

namespace kavro {

// The row at the foot of our own dialogs: a plain button that rejects and a filled one that
// accepts, right-aligned.
class DialogButtons : public QHBoxLayout {
    Q_OBJECT
public:
    DialogButtons(QDialog& dialog, const QString& no, const char* noName, const QString& yes, const char* yesName);

    QPushButton* yes() const { return yes_; }

private:
    QPushButton* yes_;
};

}  // namespace kavro
