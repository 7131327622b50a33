#pragma once

#include <QObject>

class QCoreApplication;

namespace kavro {

// Lets Enter and the keypad's Enter press the focused push or tool button of any window of the
// program, as Space does; the toolkit leaves that to the default button of dialogs only.
class EnterActivatesButton : public QObject {
    Q_OBJECT
public:
    // Watches every key press of the application; a second call changes nothing.
    static void install(QCoreApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace kavro
