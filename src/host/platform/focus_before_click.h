#pragma once

#include <QObject>
#include <QPointer>

class QCoreApplication;
class QWidget;

namespace kavro {

// Where the keyboard focus was before a mouse click took it. A button takes the focus on the
// press, so by the time its action runs the focus it found is known only from here; a dialog that
// action opens gives the focus back there, not to the button, which Enter would press again.
class FocusBeforeClick : public QObject {
public:
    explicit FocusBeforeClick(QCoreApplication& application);

    // The widget focused before the focus widget took the focus with a click, in the same window;
    // the focus widget itself when it got the focus otherwise (the Tab key, the program).
    QWidget* widget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widget that has just lost the focus, until another takes it.
    QPointer<QWidget> lost_;
    QPointer<QWidget> clicked_;
    QPointer<QWidget> beforeClick_;
};

}  // namespace kavro
