/*
 * Tests of the login screen, driven through the running application window. Each test calls the
 * fixture's start() to show the window at the login view and, where it needs to, types a PIN with
 * loginWithPin. It then reads the session's employee, the object name of the page home() shows and
 * the snack bar's text and kind. The last test also changes the administrator's PIN through the
 * repository and logs out, so the login view is built again for a shop with no default PIN.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "data/repositories/kavro_repository.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/kavro_app.h"
#include "ui/view_models/session_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

using LoginViewTest = UiTest;

// Looks the field up by its object name, so a renamed field yields null; the test that reads its
// settings asserts it is found first.
QLineEdit* pinField(QWidget& window) { return window.findChild<QLineEdit*>("pinField"); }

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

TEST_F(LoginViewTest, EmptyPinIsSentAndRefusedToo) {
    start();
    loginWithPin("");
    EXPECT_EQ(home()->objectName(), "loginView");
    EXPECT_EQ(snackBarText(), "Неверный PIN");
}

TEST_F(LoginViewTest, DefaultPinLogsInAndShowsTheShell) {
    start();

    loginWithPin(defaultPin);

    ASSERT_TRUE(session().employee().has_value());
    EXPECT_TRUE(session().employee()->isAdmin());
    EXPECT_EQ(home()->objectName(), "desktopShell");
    EXPECT_EQ(app().findChild<QWidget*>("loginView"), nullptr);
}

TEST_F(LoginViewTest, PinFieldTakesDigitsOnlyAndAtMostSix) {
    QWidget& window = start();
    QLineEdit* field = pinField(window);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);

    // Typed keys go through the field's filter one at a time: "12a34b5678" keeps the digits
    // 12345678, and only the first six stay, giving 123456.
    QTest::keyClicks(field, "12a34b5678");
    EXPECT_EQ(field->text(), "123456");

    // Pasted text keeps its digits, as far as six.
    field->clear();
    // Spaces, dashes and letters are dropped alike, leaving 987; the next insert adds 6543210
    // after it, and the six-character cap leaves 987654.
    field->insert("9 8-7x");
    EXPECT_EQ(field->text(), "987");
    field->insert("6543210");
    EXPECT_EQ(field->text(), "987654");
}

TEST_F(LoginViewTest, FirstStartHintOnlyWhileAnAdministratorHasTheDefaultPin) {
    QWidget& window = start();
    auto* hint = window.findChild<QLabel*>("pinHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QString("Первый вход: PIN ") + defaultPin);

    loginWithPin(defaultPin);
    // The employee is copied out before the logout clears the session, and is saved again with
    // only its PIN changed to 4815.
    const Employee admin = *session().employee();
    repository().saveEmployee(admin.id(), admin.name(), admin.permissions(), "4815", "admin");
    session().logout();
    // The login view is rebuilt after the logout, and settle() lets that happen before the hint is
    // looked for.
    settle();

    ASSERT_EQ(home()->objectName(), "loginView");
    EXPECT_EQ(window.findChild<QLabel*>("pinHint"), nullptr);
    loginWithPin("4815");
    EXPECT_EQ(home()->objectName(), "desktopShell");
}

}  // namespace
}  // namespace kavro::test
