#pragma once

#include <QObject>

class QDialog;

namespace kavro {

// Shows every line field of a dialog from the start of its text as the dialog opens, and again when
// the user leaves a field without typing in it: a requisite longer than its field reads from its
// first letter, not from its end, where the toolkit leaves the cursor of a text it was given. The
// field the dialog opens in, and a field the user typed in, keep their cursor.
class FieldStarts : public QObject {
    Q_OBJECT
public:
    // For the fields the dialog holds as it is first shown; a second call changes nothing.
    static void install(QDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace kavro
