/*
 * Drives the login screen through UiTest's helpers, which start the window, enter a PIN and wait
 * for the PIN check. Each test then checks the result in four places: the session view model, the
 * object name of the home widget, the snack bar and the PIN field. Every test calls start() first
 * and then acts by keyboard, mouse or direct calls. The checks cover refusals, the wait that
 * follows repeated failures, Enter handling, tab order, the focus ring, card width, the busy state
 * while checking, input filtering, the first-start hint, and the prompt that makes the
 * administrator replace the default PIN. Screenshots are saved at several window sizes along the
 * way.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "screen_size.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/session_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

using LoginViewTest = UiTest;

// Looks the field up by object name on each call, so it returns the field of whichever login view
// is shown now, or null if there is none; most callers dereference the result without a check.
QLineEdit* pinField(QWidget& window) { return window.findChild<QLineEdit*>("pinField"); }

// A refused PIN leaves no employee in the session. It empties the field and gives it focus again,
// so the next attempt can be typed at once, and it shows the message as an error-kind snack bar.
TEST_F(LoginViewTest, WrongPinIsRefusedClearsTheFieldAndStaysOnLogin) {
    QWidget& window = start();

    loginWithPin("1111");

    EXPECT_EQ(home()->objectName(), "loginView");
    EXPECT_FALSE(session().employee().has_value());
    EXPECT_EQ(pinField(window)->text(), "");
    EXPECT_TRUE(pinField(window)->hasFocus());
    EXPECT_EQ(snackBarText(), "Неверный PIN");
    EXPECT_EQ(window.findChild<SnackBar*>("snackBar")->kind(), SnackBar::Kind::error);
}

TEST_F(LoginViewTest, AfterFiveWrongPinsTheScreenShowsTheWaitInsteadOfWrongPin) {
    Instant now = 1'773'133'200;
    // The lambda reads now by reference, so the later now += 1 moves the instant the app sees
    // without any real waiting.
    AppClock::FixedNow clock([&] { return now; });
    QWidget& window = start();
    // All five failures still report a wrong PIN; the wait only shows on the sixth attempt, even
    // though that one carries the right PIN.
    for (int i = 0; i < 5; ++i) {
        loginWithPin("1111");
        EXPECT_EQ(snackBarText(), "Неверный PIN") << "attempt " << i + 1;
    }

    // With the clock unchanged, the correct PIN is turned away with the wait message instead of
    // being checked, and the field is still cleared.
    loginWithPin(defaultPin);
    EXPECT_EQ(snackBarText(), "Подождите 1 с");
    EXPECT_EQ(window.findChild<SnackBar*>("snackBar")->kind(), SnackBar::Kind::error);
    EXPECT_EQ(pinField(window)->text(), "");
    EXPECT_EQ(home()->objectName(), "loginView");

    // Moving the fixed instant forward by one is enough for the same PIN to be accepted.
    now += 1;
    loginWithPin(defaultPin);
    ASSERT_TRUE(session().employee().has_value());
    EXPECT_EQ(home()->objectName(), "desktopShell");
}

TEST_F(LoginViewTest, EnterInThePinFieldSubmitsLikeTheButton) {
    QWidget& window = start();
    QLineEdit* field = pinField(window);
    // The field has the focus as soon as the screen opens.
    EXPECT_TRUE(field->hasFocus());

    QTest::keyClicks(field, "1111");
    // Return here and Key_Enter below both submit from the field, and focus stays in the field
    // after a refusal.
    QTest::keyClick(field, Qt::Key_Return);
    // The check does not finish inside the key event (the checking test below shows the session
    // still busy right after a click), so each submit waits before anything is asserted.
    waitForPinCheck();
    EXPECT_EQ(snackBarText(), "Неверный PIN");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(session().employee().has_value());

    QTest::keyClicks(field, defaultPin);
    QTest::keyClick(field, Qt::Key_Enter);
    waitForPinCheck();
    ASSERT_TRUE(session().employee().has_value());
    EXPECT_EQ(home()->objectName(), "desktopShell");
}

TEST_F(LoginViewTest, EnterAndKeypadEnterPressTheFocusedButton) {
    QWidget& window = start();
    QLineEdit* field = pinField(window);
    auto* button = window.findChild<QPushButton*>("loginButton");
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Each case types digits, tabs from the field to the button and presses the key on the button.
    // The keypad Enter carries KeypadModifier, as a real keypad sends it, and must still count as
    // an unmodified Enter.
    for (const Case c : {Case{Qt::Key_Return, Qt::NoModifier}, Case{Qt::Key_Enter, Qt::KeypadModifier}}) {
        QTest::keyClicks(field, "1111");
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus()) << c.key;
        QTest::keyClick(button, c.key, c.modifiers);
        waitForPinCheck();
        EXPECT_EQ(snackBarText(), "Неверный PIN") << c.key;
        EXPECT_EQ(field->text(), "") << c.key;
        // The message is cleared between cases, so the second case cannot pass on the first case's
        // refusal.
        clearMessage(&window);
    }

    // A modified Enter is left to whoever else wants it.
    QTest::keyClicks(field, "1111");
    button->setFocus(Qt::TabFocusReason);
    // Control+Return must not submit: no message appears and the typed 1111 stays in the field.
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    waitForPinCheck();
    EXPECT_EQ(snackBarText(), "");
    EXPECT_EQ(field->text(), "1111");

    // The refused Control+Return left 1111 in the field, so the field is emptied before the
    // default PIN is typed.
    field->clear();
    QTest::keyClicks(field, defaultPin);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    waitForPinCheck();
    EXPECT_EQ(home()->objectName(), "desktopShell");
}

TEST_F(LoginViewTest, TabGoesFromThePinFieldToTheButtonAndBackWithoutAnotherStop) {
    QWidget& window = start();
    QLineEdit* field = pinField(window);
    QWidget* button = window.findChild<QWidget*>("loginButton");
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Shift+Backtab wraps from the field back to the button, so the focus chain holds just these
    // two widgets in both directions.
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(LoginViewTest, FocusedButtonWearsTheRing) {
    QWidget& window = start();
    auto* button = window.findChild<QPushButton*>("loginButton");
    // Ring-coloured pixels already present while unfocused are the baseline, so colour that
    // matches by chance does not count toward the ring.
    const int unfocused = pixelsOfColour(button->grab().toImage(), AppTheme::focusRing());
    QTest::keyClick(pinField(window), Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    // Grabbed once focus has moved. Against the baseline, a button 300 pixels wide must gain at
    // least 600 ring-coloured pixels.
    const QImage focused = button->grab().toImage();
    // The ring runs all round the button: at least its width on top and at the bottom.
    EXPECT_GE(pixelsOfColour(focused, AppTheme::focusRing()) - unfocused, 2 * button->width());
    // Saves the whole card, not just the button, so the ring can be seen against its surroundings.
    saveScreenshot(*window.findChild<QWidget*>("loginCard"), "login-card-button-focused");
}

TEST_F(LoginViewTest, CardIsFullWidthWhileTheWindowHasRoomAndNarrowsAfter) {
    QWidget& window = start();
    auto* card = window.findChild<QWidget*>("loginCard");
    auto* button = window.findChild<QWidget*>("loginButton");
    ASSERT_NE(card, nullptr);
    struct Case {
        int windowWidth;
        int cardWidth;
    };
    // 1280 and 468 both give a 420-wide card, while 400 gives 352. Both 468 - 420 and 400 - 352
    // leave 48 pixels, so the card stays 420 until the window has less than 48 pixels to spare
    // beside it.
    for (const Case c : {Case{1280, 420}, Case{468, 420}, Case{400, 352}}) {
        window.resize(c.windowWidth, 700);
        // The new size reaches child geometry only after the layout events run, so widths are read
        // after settling.
        settle();
        EXPECT_EQ(card->width(), c.cardWidth) << c.windowWidth;
        // The button spans the card, less the card's padding.
        EXPECT_EQ(button->width(), card->layout()->contentsRect().width()) << c.windowWidth;
        // The card's left edge, mapped into window coordinates, must not be negative, so a narrow
        // window never pushes it off the left side.
        EXPECT_GE(card->mapTo(&window, QPoint(0, 0)).x(), 0) << c.windowWidth;
    }
}

TEST_F(LoginViewTest, WhileThePinIsCheckedTheButtonSaysSoAndASecondPressDoesNothing) {
    QWidget& window = start();
    QLineEdit* field = pinField(window);
    auto* button = window.findChild<QPushButton*>("loginButton");
    QTest::keyClicks(field, defaultPin);

    // Right after the click the session reports checking while home is still the login view, so
    // the busy state can be observed.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(session().checking());
    EXPECT_EQ(button->text(), "Проверяем PIN…");
    // The button stays enabled while busy. The extra click and Return below must not start a
    // second login, which the single audit row checked later confirms.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(home()->objectName(), "loginView");
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_Return);
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        window.resize(size);
        // Only posted LayoutRequest events are delivered here, which lays out the resized window
        // without running other pending work, so the screenshot still shows the checking state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveScreenshot(window, QString("login-checking-%1").arg(size.width()));
    }
    waitForPinCheck();

    ASSERT_EQ(home()->objectName(), "desktopShell");
    EXPECT_EQ(snackBarText(), "");
    // Exactly one login row in audit_log shows that the second click and the Return during the
    // check were ignored.
    EXPECT_EQ(repository().database().db().scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'login'").toInt(), 1);

    // A refusal puts the button back.
    session().logout();
    // After logout the home is a login view again, and the field and button are looked up afresh
    // below because the earlier pointers belonged to the login view that the login removed.
    settle();
    QTest::keyClicks(pinField(window), "1111");
    QTest::mouseClick(window.findChild<QPushButton*>("loginButton"), Qt::LeftButton);
    waitForPinCheck();
    EXPECT_EQ(snackBarText(), "Неверный PIN");
    // After a refusal the button goes back to its idle label.
    EXPECT_EQ(window.findChild<QPushButton*>("loginButton")->text(), "Войти");
}

TEST_F(LoginViewTest, EmptyPinIsSentAndRefusedToo) {
    start();
    // An empty PIN is not blocked in the view; it goes through the same check and gets the same
    // refusal.
    loginWithPin("");
    EXPECT_EQ(home()->objectName(), "loginView");
    EXPECT_EQ(snackBarText(), "Неверный PIN");
}

TEST_F(LoginViewTest, DefaultPinLogsInAndShowsTheShell) {
    start();

    loginWithPin(defaultPin);

    ASSERT_TRUE(session().employee().has_value());
    // On a new database the default PIN belongs to an administrator.
    EXPECT_TRUE(session().employee()->isAdmin());
    EXPECT_EQ(home()->objectName(), "desktopShell");
    // After login the login view no longer exists under the app at all, rather than being merely
    // hidden.
    EXPECT_EQ(app().findChild<QWidget*>("loginView"), nullptr);
}

TEST_F(LoginViewTest, RefusalMessageIsGoneOnceTheRightPinLogsIn) {
    start();
    loginWithPin("1111");
    ASSERT_EQ(snackBarText(), "Неверный PIN");

    loginWithPin(defaultPin);

    ASSERT_EQ(home()->objectName(), "desktopShell");
    // Logging in clears the earlier refusal from the snack bar.
    EXPECT_EQ(snackBarText(), "");
}

TEST_F(LoginViewTest, PinFieldTakesDigitsOnlyAndAtMostSix) {
    QWidget& window = start();
    QLineEdit* field = pinField(window);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);

    // Letters are dropped as they are typed and digits past the sixth are ignored: 12a34b5678
    // becomes 123456.
    QTest::keyClicks(field, "12a34b5678");
    EXPECT_EQ(field->text(), "123456");

    // Pasted text keeps its digits, as far as six.
    field->clear();
    field->insert("9 8-7x");
    EXPECT_EQ(field->text(), "987");
    // 987 plus 6543210 would make ten digits, so only 654 is taken, giving 987654.
    field->insert("6543210");
    EXPECT_EQ(field->text(), "987654");
}

TEST_F(LoginViewTest, FirstStartHintOnlyWhileAnAdministratorHasTheDefaultPin) {
    QWidget& window = start();
    auto* hint = window.findChild<QLabel*>("pinHint");
    ASSERT_NE(hint, nullptr);
    // The hint appears asynchronously, so the test polls for up to 30 seconds instead of checking
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, 30000));
    EXPECT_EQ(hint->text(), QString("Первый вход: PIN ") + defaultPin);
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        window.resize(size);
        settle();
        saveScreenshot(window, QString("login-hint-%1").arg(size.width()));
    }

    // The administrator's own PIN replaces the default one: after the logout no hint.
    loginWithPin(defaultPin);
    // A copy of the administrator made before logout, so its id, name and permissions can be saved
    // back with a different PIN.
    const Employee admin = *session().employee();
    repository().employees().saveEmployee(admin.id(), admin.name(), admin.permissions(), "4815", "admin");
    // The spy is created before logout so that the hint change logout sets off is counted; the
    // test then waits for exactly one.
    QSignalSpy looked(&session(), &SessionViewModel::pinHintChanged);
    session().logout();
    settle();
    ASSERT_EQ(home()->objectName(), "loginView");
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked.count() == 1; }, 30000));
    // Looked up again because logout brings up a new login view.
    hint = window.findChild<QLabel*>("pinHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible());

    // Set back to the default, it shows again after the next logout.
    loginWithPin("4815");
    ASSERT_EQ(home()->objectName(), "desktopShell");
    // Restoring the default PIN while logged in must bring the hint back after the next logout.
    repository().employees().saveEmployee(admin.id(), admin.name(), admin.permissions(), defaultPin, "admin");
    session().logout();
    settle();
    hint = window.findChild<QLabel*>("pinHint");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, 30000));
    EXPECT_EQ(hint->text(), QString("Первый вход: PIN ") + defaultPin);
}

TEST_F(LoginViewTest, TheDefaultPinAsksTheAdministratorForAPinOfTheirOwnUntilItIsChanged) {
    QWidget& window = start();
    // Waits for the window to become active so that later clicks, and the dialogs they open,
    // belong to a focused window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* hint = window.findChild<QLabel*>("pinHint");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, 30000)) << "a new shop is told how to get in";
    // The default PIN shows nowhere but in the login screen's hint.
    const auto showsThePin = [](QWidget& within) {
        // Hidden labels are skipped; any visible label under the given widget that contains the
        // default PIN counts as showing it.
        for (const QLabel* label : within.findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(defaultPin)) return true;
        }
        return false;
    };
    // Evaluated on each call because home changes with login and logout; it is null whenever the
    // home is not a DesktopShell.
    const auto shell = [&] { return qobject_cast<DesktopShell*>(home()); };
    // Reads the dialog's own snack bar, so refusals count only when shown in the dialog; it gives
    // an empty string when the bar is missing or hidden.
    const auto dialogSays = [](QDialog& dialog) {
        const auto* bar = dialog.findChild<SnackBar*>("snackBar");
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    };
    // For each size in kLaptopAndNarrowWindows, sets that screen size for the iteration, resizes
    // the window and saves the window. When the shown widget is a separate dialog, it saves that
    // dialog too.
    const auto everySize = [&](QWidget& shown, const QString& name) {
        for (const ScreenAndWindow& size : kLaptopAndNarrowWindows) {
            const ScopedScreenSize screen(size.screen);
            window.resize(size.window);
            settle();
            saveScreenshot(window, QString("%1-%2").arg(name).arg(size.window.width()));
            if (&shown != &window) saveScreenshot(shown, QString("%1-dialog-%2").arg(name).arg(size.window.width()));
        }
    };

    // Asked at once after the login.
    enterPin(defaultPin);
    ASSERT_NE(shell(), nullptr);
    // A QPointer becomes null once the dialog is destroyed, which is how the test later sees that
    // putting off or saving closed it.
    QPointer<QDialog> asked = window.findChild<QDialog*>("ownPinDialog");
    ASSERT_FALSE(asked.isNull()) << "nothing asks for a PIN of the administrator's own";
    ASSERT_TRUE(asked->isVisible());
    EXPECT_FALSE(showsThePin(*asked));
    everySize(*asked, "own-pin-asked");

    // Put off, the shell says so on every page, and its action asks again.
    QTest::mouseClick(asked->findChild<QPushButton*>("putOffPinButton"), Qt::LeftButton);
    // The pointer only goes null after the dialog object is destroyed, so events are processed
    // before it is checked.
    settle();
    EXPECT_TRUE(asked.isNull());
    // The notice is checked on two different pages, which shows it belongs to the shell rather
    // than to one page, and that the default PIN shows on neither.
    for (const ShellDestination::Page page : {ShellDestination::Page::dashboard, ShellDestination::Page::pos}) {
        shell()->select(page);
        settle();
        auto* line = shell()->findChild<QWidget*>("defaultPinNotice");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_TRUE(showsWhole(*line->findChild<QLabel*>("defaultPinText")));
        EXPECT_TRUE(showsWhole(*line->findChild<QPushButton*>("changePinButton")));
        EXPECT_FALSE(showsThePin(window));
        everySize(window, QString("own-pin-put-off-%1").arg(static_cast<int>(page)));
    }
    // Taking the window back to active after the screenshot loop lets the click reach the shell's
    // button and the dialog it opens become active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(shell()->findChild<QPushButton*>("changePinButton"), Qt::LeftButton);
    settle();
    asked = window.findChild<QDialog*>("ownPinDialog");
    ASSERT_FALSE(asked.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowActive(asked.data()));

    // What it refuses, it says in it, keeping what was typed.
    auto* pin = asked->findChild<QLineEdit*>("newPinField");
    auto* repeated = asked->findChild<QLineEdit*>("repeatedPinField");
    auto* save = asked->findChild<QPushButton*>("saveOwnPinButton");
    const struct {
        const char* pin;
        const char* repeated;
        const char* refusal;
    } refused[] = {
        {"4815", "4816", "PIN не совпадают: введите новый PIN ещё раз"},
        {defaultPin, defaultPin, "Новый PIN должен отличаться от PIN первого входа"},
        {"48", "48", "PIN должен содержать 4–6 цифр"},
    };
    // The three refused cases are a mismatch, the default PIN itself, and a PIN that is too short.
    // In each case the dialog must stay open, show the refusal in its own bar, and keep what was
    // typed in the repeat field.
    for (const auto& r : refused) {
        pin->clear();
        repeated->clear();
        typeText(pin, r.pin);
        typeText(repeated, r.repeated);
        QTest::mouseClick(save, Qt::LeftButton);
        settle();
        ASSERT_FALSE(asked.isNull()) << r.refusal;
        EXPECT_EQ(dialogSays(*asked), r.refusal);
        EXPECT_EQ(repeated->text(), r.repeated);
    }
    // A refused save leaves the shell's notice in place.
    EXPECT_TRUE(shell()->findChild<QWidget*>("defaultPinNotice")->isVisible());

    // Changed: the line goes, then the hint; the new PIN logs in and the default one no longer.
    pin->clear();
    repeated->clear();
    typeText(pin, "4815");
    typeText(repeated, "4815");
    // Return in the repeat field saves, just as the save button does.
    QTest::keyClick(repeated, Qt::Key_Return);
    settle();
    EXPECT_TRUE(asked.isNull());
    EXPECT_EQ(snackBarText(), "PIN изменён");
    EXPECT_FALSE(shell()->findChild<QWidget*>("defaultPinNotice")->isVisible());
    EXPECT_FALSE(shell()->findChild<QWidget*>("shopNotice")->isVisible());
    // Created before the logout click so the hint change it sets off is counted.
    QSignalSpy looked(&session(), &SessionViewModel::pinHintChanged);
    QTest::mouseClick(shell()->findChild<QToolButton*>("logoutButton"), Qt::LeftButton);
    settle();
    ASSERT_EQ(home()->objectName(), "loginView");
    // Waits for the hint itself to be off, not just for a signal, since the hint may change more
    // than once around logout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked.count() >= 1 && !session().pinHint(); }, 30000));
    EXPECT_FALSE(window.findChild<QLabel*>("pinHint")->isVisible());
    // The old default PIN is now refused like any wrong one.
    enterPin(defaultPin);
    EXPECT_EQ(snackBarText(), "Неверный PIN");
    EXPECT_EQ(home()->objectName(), "loginView");
    enterPin("4815");
    ASSERT_NE(shell(), nullptr);
    // With a PIN of their own, the administrator is not asked again at login.
    EXPECT_EQ(window.findChild<QDialog*>("ownPinDialog"), nullptr);
    EXPECT_FALSE(shell()->findChild<QWidget*>("shopNotice")->isVisible());
    // Neither PIN went into the audit log.
    EXPECT_EQ(repository()
                  .database()
                  .db()
                  .scalar("SELECT COUNT(*) FROM audit_log WHERE COALESCE(old_value, '') || COALESCE(new_value, '') "
                          "|| COALESCE(reason, '') LIKE '%4815%' OR COALESCE(old_value, '') || "
                          "COALESCE(new_value, '') || COALESCE(reason, '') LIKE '%9274%'")
                  .integer(),
              0);
}

}  // namespace
}  // namespace kavro::test
