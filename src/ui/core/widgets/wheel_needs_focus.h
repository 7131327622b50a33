#pragma once

#include <QObject>

class QCoreApplication;

namespace kavro {

// Lets a drop-down, a spin box or a date field take the mouse wheel only once it has the focus,
// which it takes by click and Tab, never by the wheel: over one that has not, the wheel scrolls the
// page around it, as the user meant, instead of changing a value unseen.
class WheelNeedsFocus : public QObject {
    Q_OBJECT
public:
    // Watches every wheel event of the application; a second call changes nothing.
    static void install(QCoreApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace kavro
