/*
 * Tests SessionViewModel over a real database opened in a temporary directory, with HOME pointed
 * at that directory. Each case drives the session through its public calls (initialize, login,
 * logout, the shift calls, and the PIN, write-refusal and customers rechecks), then reads its
 * state and counts its signals with QSignalSpy to show which notices fire and how often. The PIN
 * check runs off the UI thread, so a case either waits through loginAndWait or polls checking()
 * with qWaitFor before looking at the result. Refusals arrive as FormatException or through
 * loginRefused, and their messages are compared word for word.
 */
#include "ui/view_models/session_view_model.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/reports/shift_report.h"
#include "support/qt/qt_application.h"
#include "support/qt/session_login.h"
#include "support/temp_dir.h"

namespace kavro::test {
namespace {

// Members are built in declaration order, so dir_ exists before home_ and database_ use its path,
// and database_ is open before repository_ and session_ are built from it; they are destroyed in
// reverse, session first.
class SessionViewModelTest : public ::testing::Test {
protected:
    SessionViewModelTest()
        : home_("HOME", dir_.path().c_str()),
          database_(DatabaseService::open(dir_.path().string())),
          repository_(*database_),
          session_(repository_) {
        // Runs in the body, after every member has been constructed; the signal spies and QTest
        // waits in the cases rely on an application being present.
        ensureQtApplication();
    }

    // Passes only if the action throws a FormatException with exactly this message. If nothing is
    // thrown, the case is marked failed and goes on; any other exception type propagates out of
    // the case.
    void expectRefusal(const std::function<void()>& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no refusal, expected " << message;
        } catch (const FormatException& e) {
            EXPECT_EQ(e.what(), message);
        }
    }

    TempDir dir_;
    ScopedEnv home_;
    std::unique_ptr<DatabaseService> database_;
    KavroRepository repository_;
    SessionViewModel session_;
};

// Only initialize() ends the loading state, and it emits changed exactly once in doing so.
TEST_F(SessionViewModelTest, StartsLoadingUntilInitialized) {
    QSignalSpy changed(&session_, &SessionViewModel::changed);
    EXPECT_TRUE(session_.loading());
    session_.initialize();
    EXPECT_FALSE(session_.loading());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SessionViewModelTest, LoginAndLogoutNotifyAndChangeTheEmployee) {
    QSignalSpy changed(&session_, &SessionViewModel::changed);
    QSignalSpy checking(&session_, &SessionViewModel::checkingChanged);

    loginAndWait(session_, "9274");
    ASSERT_TRUE(session_.employee().has_value());
    EXPECT_EQ(session_.employee()->name(), "Администратор");
    EXPECT_FALSE(session_.shiftOpen());
    EXPECT_EQ(changed.count(), 1);
    // checkingChanged fires twice, once as the PIN check starts and once as its answer lands,
    // while changed fires only once, for the login itself.
    EXPECT_EQ(checking.count(), 2);
    // The login's audit row names the employee, who is the actor of what follows.
    EXPECT_EQ(database_->db()
                  .scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'login' AND employee_id = ?",
                          {session_.employee()->id()})
                  .toInt(),
              1);

    session_.logout();
    EXPECT_FALSE(session_.employee().has_value());
    EXPECT_FALSE(session_.shiftOpen());
    EXPECT_EQ(changed.count(), 2);
}

// 5555 is the cashier's PIN and 9274 the administrator's; the two later calls come while the first
// check is still out, so neither of them logs anyone in or raises a refusal.
TEST_F(SessionViewModelTest, ThePinIsCheckedAsideAndASecondLoginMeanwhileDoesNothing) {
    const Employee cashier =
        repository_.employees().saveEmployee(std::nullopt, "Анна", {"sell"}, std::string("5555"), "cashier");
    QSignalSpy changed(&session_, &SessionViewModel::changed);
    int refused = 0;
    QObject::connect(&session_, &SessionViewModel::loginRefused, [&refused] { ++refused; });

    session_.login("5555");
    // Nothing is decided until the answer comes back to this thread.
    EXPECT_TRUE(session_.checking());
    EXPECT_FALSE(session_.employee().has_value());
    session_.login("9274");
    session_.login("0000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session_.checking(); }, 30000));
    // Delivers anything still queued once checking has ended, so a late login or refusal from the
    // ignored calls would show up in the counts below.
    QCoreApplication::processEvents();

    ASSERT_TRUE(session_.employee().has_value());
    EXPECT_EQ(session_.employee()->id(), cashier.id());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(refused, 0);
}

TEST_F(SessionViewModelTest, RefusalsChangeNothingAndReachLoginRefused) {
    // The clock is held at this instant, with now captured by reference, so the lockout wait
    // checked at the end does not shrink while the case runs.
    Instant now = 1'773'133'200;
    AppClock::FixedNow clock([&] { return now; });
    const Employee cashier =
        repository_.employees().saveEmployee(std::nullopt, "Анна", {"sell"}, std::string("5555"), "cashier");
    loginAndWait(session_, "9274");
    QSignalSpy changed(&session_, &SessionViewModel::changed);
    std::vector<std::string> refusals;
    QObject::connect(&session_, &SessionViewModel::loginRefused, [&](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            refusals.push_back(e.what());
        }
    });

    // A wrong PIN; a PIN whose employee was archived while it was being checked.
    loginAndWait(session_, "0000");
    session_.login("5555");
    // The archive lands between the start of the check and its answer; the login is then refused
    // with the same text as a wrong PIN.
    repository_.employees().archiveEmployee(cashier.id());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session_.checking(); }, 30000));
    EXPECT_EQ(refusals, (std::vector<std::string>{"Неверный PIN", "Неверный PIN"}));

    ASSERT_TRUE(session_.employee().has_value());
    EXPECT_EQ(session_.employee()->name(), "Администратор");
    EXPECT_EQ(changed.count(), 0);

    // After five failures in a row the wait is refused at once, before anything is checked.
    for (int i = 0; i < 3; ++i) loginAndWait(session_, "0000");
    refusals.clear();
    session_.login("9274");
    // The refusal is already recorded when login returns and no check has started, so it is
    // decided on this thread before the PIN is looked at.
    EXPECT_EQ(refusals, (std::vector<std::string>{"Подождите 1 с"}));
    EXPECT_FALSE(session_.checking());
    EXPECT_EQ(session_.employee()->name(), "Администратор");
    EXPECT_EQ(changed.count(), 0);
}

// The administrator's PIN 9274 counts as the default; defaultPinChanged fires only when
// recheckDefaultPin or changeOwnPin actually flips usesDefaultPin.
TEST_F(SessionViewModelTest, TheDefaultPinIsToldUntilTheAdministratorsCardHasAnotherHoweverItWasChanged) {
    repository_.employees().saveEmployee(std::nullopt, "Анна", {"sell"}, std::string("5555"), "cashier");
    loginAndWait(session_, "5555");
    EXPECT_FALSE(session_.usesDefaultPin()) << "a cashier's own PIN";
    session_.logout();
    loginAndWait(session_, "9274");
    ASSERT_TRUE(session_.usesDefaultPin());
    const Employee admin = *session_.employee();
    QSignalSpy told(&session_, &SessionViewModel::defaultPinChanged);

    // Saved unchanged elsewhere (the name only), it still is the default one.
    repository_.employees().saveEmployee(admin.id(), "Анна Петровна", admin.permissions(), std::nullopt, "admin");
    session_.recheckDefaultPin();
    EXPECT_TRUE(session_.usesDefaultPin());
    EXPECT_EQ(told.count(), 0);
    // Another PIN given on the employees page ends it.
    repository_.employees().saveEmployee(admin.id(), "Анна Петровна", admin.permissions(), std::string("4815"),
                                         "admin");
    session_.recheckDefaultPin();
    EXPECT_FALSE(session_.usesDefaultPin());
    EXPECT_EQ(told.count(), 1);

    // Its own change takes the employees' rules, and refuses before anything is written.
    session_.logout();
    // Putting 9274 back directly in the repository makes the default apply again once the
    // administrator logs in anew.
    repository_.employees().saveEmployee(admin.id(), "Анна Петровна", admin.permissions(), std::string("9274"),
                                         "admin");
    loginAndWait(session_, "9274");
    ASSERT_TRUE(session_.usesDefaultPin());
    // 5555 already belongs to the cashier saved at the start; the PIN rules refuse it before
    // anything is written.
    expectRefusal([&] { session_.changeOwnPin("5555", "5555"); }, "Такой PIN уже занят");
    expectRefusal([&] { session_.changeOwnPin("1234567", "1234567"); }, "PIN должен содержать 4–6 цифр");
    expectRefusal([&] { session_.changeOwnPin("", ""); }, "PIN должен содержать 4–6 цифр");
    EXPECT_TRUE(session_.usesDefaultPin());
    session_.changeOwnPin("4816", "4816");
    EXPECT_FALSE(session_.usesDefaultPin());
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(session_.employee()->name(), "Анна Петровна");
    // Logging in with the new PIN through the repository shows that it was stored on the
    // administrator's own card.
    EXPECT_EQ(repository_.employees().login("4816").id(), admin.id());
}

TEST_F(SessionViewModelTest, TheWriteRefusalIsReadAnewAndToldWhenItChanges) {
    EXPECT_EQ(session_.writeRefusal(), "");
    QSignalSpy told(&session_, &SessionViewModel::writeRefusalChanged);
    session_.recheckWrites();
    EXPECT_EQ(told.count(), 0);
    // As the late check of a large file does when it finds damage.
    database_->refuseWrites("Файл базы данных повреждён: тест.", database_->replacedFile());
    session_.recheckWrites();
    EXPECT_EQ(session_.writeRefusal(), "Файл базы данных повреждён: тест.");
    EXPECT_EQ(told.count(), 1);
    // An unchanged refusal is not announced again.
    session_.recheckWrites();
    EXPECT_EQ(told.count(), 1);
}

// The hint is looked up off the UI thread: initialize returns with no hint, and pinHintChanged
// arrives later with it.
TEST_F(SessionViewModelTest, PinHintIsLookedUpAsideAtStartAndAfterEachLogout) {
    QSignalSpy looked(&session_, &SessionViewModel::pinHintChanged);
    session_.initialize();
    EXPECT_FALSE(session_.pinHint().has_value());
    ASSERT_TRUE(looked.wait(30000));
    EXPECT_EQ(session_.pinHint(), std::optional<std::string>("9274"));

    loginAndWait(session_, "9274");
    const Employee admin = *session_.employee();
    repository_.employees().saveEmployee(admin.id(), admin.name(), admin.permissions(), std::string("4815"), "admin");
    session_.logout();
    // Not the hint known before while the new answer is awaited.
    EXPECT_FALSE(session_.pinHint().has_value());
    ASSERT_TRUE(looked.wait(30000));
    // With the administrator no longer on 9274, the lookup finds no hint to offer.
    EXPECT_FALSE(session_.pinHint().has_value());
    EXPECT_EQ(looked.count(), 2);
}

// With no one logged in, openShift quietly does nothing, while closeShift throws.
TEST_F(SessionViewModelTest, ShiftOperationsWithoutEmployee) {
    QSignalSpy changed(&session_, &SessionViewModel::changed);
    session_.openShift();
    EXPECT_FALSE(session_.shiftOpen());
    EXPECT_FALSE(session_.currentShiftReport().has_value());
    expectRefusal([&] { session_.closeShift(Money::zero, ""); }, "Нет текущего сотрудника");
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SessionViewModelTest, OpenAndCloseShiftMoveTheFlagAndNotify) {
    loginAndWait(session_, "9274");
    QSignalSpy changed(&session_, &SessionViewModel::changed);

    session_.openShift();
    EXPECT_TRUE(session_.shiftOpen());
    const std::optional<ShiftReport> report = session_.currentShiftReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_FALSE(report->countedCash().has_value());

    // Counting exactly the expected cash closes the shift; the report returned carries that count,
    // and the session sends one notice for the open and one for the close.
    const ShiftReport closed = session_.closeShift(report->expectedCash(), "");
    EXPECT_FALSE(session_.shiftOpen());
    EXPECT_EQ(closed.countedCash(), report->expectedCash());
    EXPECT_FALSE(session_.currentShiftReport().has_value());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SessionViewModelTest, RefusedCloseKeepsTheShiftOpen) {
    loginAndWait(session_, "9274");
    session_.openShift();
    const Money expected = session_.currentShiftReport()->expectedCash();
    QSignalSpy changed(&session_, &SessionViewModel::changed);

    // Counting 100 minor units over the expected cash is refused, and the shift stays open both in
    // the session and in the repository.
    EXPECT_THROW(session_.closeShift(expected + Money::fromMinor(100), ""), FormatException);

    EXPECT_TRUE(session_.shiftOpen());
    EXPECT_TRUE(repository_.shifts().openShiftIdFor(session_.employee()->id()).has_value());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SessionViewModelTest, ShiftLeftOpenIsFoundAgainAtTheNextLogin) {
    loginAndWait(session_, "9274");
    session_.openShift();
    const std::int64_t shiftId = repository_.shifts().openShiftIdFor(session_.employee()->id()).value();
    session_.logout();
    EXPECT_FALSE(session_.shiftOpen());

    // Logging in looks up the employee's open shift in the repository, so the shift opened before
    // logout is picked up again.
    loginAndWait(session_, "9274");

    EXPECT_TRUE(session_.shiftOpen());
    EXPECT_EQ(repository_.shifts().openShiftIdFor(session_.employee()->id()).value(), shiftId);
}

TEST_F(SessionViewModelTest, ShiftReportOnlyWhileTheSessionCountsTheShiftOpen) {
    loginAndWait(session_, "9274");
    // The session's flag is set by its own login or openShift, so a shift opened directly in the
    // repository after login goes unseen, and no report is offered for it.
    repository_.shifts().openShift(session_.employee()->id());  // opened behind the session's back

    EXPECT_FALSE(session_.shiftOpen());
    EXPECT_FALSE(session_.currentShiftReport().has_value());
}

// The pages offered depend on the switch: storing it tells so, and nothing else of the session
// changes (the employee and the shift stay as they are).
TEST_F(SessionViewModelTest, TheCustomersSwitchIsStoredAndTold) {
    session_.initialize();
    loginAndWait(session_, "9274");
    QSignalSpy told(&session_, &SessionViewModel::customersEnabledChanged);
    QSignalSpy changed(&session_, &SessionViewModel::changed);
    // Each call is written to the repository and announced through customersEnabledChanged, while
    // changed stays silent and the employee stays logged in.
    for (const bool on : {true, false}) {
        session_.setCustomersEnabled(on);
        EXPECT_EQ(session_.customersEnabled(), on);
        EXPECT_EQ(repository_.customers().customersEnabled(), on);
    }
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(session_.employee().has_value());
}

}  // namespace
}  // namespace kavro::test
