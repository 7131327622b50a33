/*
 * Checks that the Enter handler installed on the application object by
 * EnterActivatesButton::install clicks a focused push or tool button on Return or keypad Enter,
 * once per key press. The fixture puts one push button, one tool button and one check box in a
 * window, installs the handler twice and makes the window active. The tests then send keys through
 * QTest and count clicked signals with QSignalSpy.
 */
#include "ui/core/widgets/enter_activates_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui_test_support.h"

namespace kavro::test {
namespace {

class EnterActivatesButtonTest : public ::testing::Test {
protected:
    EnterActivatesButtonTest() {
        EnterActivatesButton::install(*QCoreApplication::instance());
        EnterActivatesButton::install(*QCoreApplication::instance());
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(push_);
        layout->addWidget(tool_);
        layout->addWidget(check_);
        tool_->setFocusPolicy(Qt::StrongFocus);
        // The window is shown and made active so that setFocus gives real keyboard focus: a child
        // of an inactive window does not report focus.
        window_.show();
        QApplication::setActiveWindow(&window_);
    }

    // qt_ is declared before window_ so the application exists before any widget is made, and it
    // is destroyed after them because members are destroyed in reverse order.
    QtApplicationScope qt_;
    QWidget window_;
    // The three controls start without a parent; the layout in the constructor makes them children
    // of window_, which deletes them.
    QPushButton* push_ = new QPushButton("Сохранить");
    QToolButton* tool_ = new QToolButton;
    QCheckBox* check_ = new QCheckBox("Активен");
};

TEST_F(EnterActivatesButtonTest, EnterPressesAFocusedPushOrToolButtonOnce) {
    // The same checks run for both kinds of button, cast to their common base so the braced list
    // has a single element type.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(push_), static_cast<QAbstractButton*>(tool_)}) {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        // Keypad Enter arrives as Key_Enter with KeypadModifier, so Return plus keypad Enter give
        // the two expected clicks.
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        // Installed twice, yet each key presses once.
        EXPECT_EQ(clicked.count(), 2) << button->metaObject()->className();

        // A held key does not press again, nor does Enter with Shift or Control.
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        // The event built above has its auto-repeat flag set to true, as a held key sends. It goes
        // in through sendEvent, not keyClick, so that flag reaches the handler.
        QApplication::sendEvent(button, &repeated);
        QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(clicked.count(), 2) << button->metaObject()->className();
    }
}

TEST_F(EnterActivatesButtonTest, EnterLeavesCheckBoxesAndUnfocusedButtonsAlone) {
    QSignalSpy pushClicked(push_, &QAbstractButton::clicked);
    check_->setFocus();
    QTest::keyClick(check_, Qt::Key_Return);
    // A check box is an abstract button too, yet Return on it must leave it unchecked.
    EXPECT_FALSE(check_->isChecked());
    // A key sent to a button that has no focus is somebody else's.
    QTest::keyClick(push_, Qt::Key_Return);
    // Focus is still on the check box here, so push_ is unfocused and gets no click.
    EXPECT_EQ(pushClicked.count(), 0);
}

}  // namespace
}  // namespace kavro::test
