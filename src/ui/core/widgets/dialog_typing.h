#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QPushButton;
class QWidget;

namespace kavro {

// How a dialog that takes typing meets the keyboard: its first field has the focus when it
// opens, so typing starts at once, and Enter in any field but a multi-line one presses its main
// button (a multi-line field keeps Enter for its line breaks, a list for its rows). Every dialog
// built in a DialogFrame has it, with its one filled button as the main button unless it names
// another.
class DialogTyping : public QObject {
    Q_OBJECT
public:
    // Focuses `firstField` when given and makes `mainButton`, when given, the one Enter presses;
    // a second call on the same dialog changes these and adds no second reader of the keys.
    static void install(QDialog& dialog, QWidget* firstField, QPushButton* mainButton);
    // Leaves Enter in `field` to the field's own action (a document's line fields add the line).
    static void keepEnterIn(QWidget& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogTyping(QDialog& dialog);
    QPushButton* mainButton() const;

    QDialog& dialog_;
    QPointer<QPushButton> mainButton_;
};

}  // namespace kavro
