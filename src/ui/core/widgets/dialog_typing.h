#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QPushButton;
class QWidget;

namespace kavro {

// How a dialog that takes typing meets the keyboard: its first field has the focus when it
// opens, so typing starts at once, and Enter in any field but a multi-line one presses its main
// button (a multi-line field keeps Enter for its line breaks).
class DialogTyping : public QObject {
    Q_OBJECT
public:
    static void install(QDialog& dialog, QWidget* firstField, QPushButton* mainButton);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogTyping(QDialog& dialog, QPushButton* mainButton);

    QPointer<QPushButton> mainButton_;
};

}  // namespace kavro
