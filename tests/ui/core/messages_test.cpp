/*
 * Tests how caught errors become text and how the snack bar shows messages. errorFullText names an
 * exception by its kind, and errorMessageText strips type prefixes for display. The MessagesTest
 * fixture keeps an 800x600 shown window whose single bar, found by object name, is checked after
 * showSuccess, showError, guarded and showLasting. The last two tests follow a lasting notice that
 * survives its time limit, clearMessage and messages over it, and goes when acted on, closed, or
 * when its owner is hidden or deleted.
 */
#include "ui/core/widgets/messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "core/errors/error_text.h"
#include "core/errors/format_exception.h"
#include "data/db/schema_too_new_exception.h"
#include "data/db/sqlite_error.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Runs the callable and captures whatever it throws, of any type, so different errors fit one
// table; it returns null if nothing is thrown.
std::exception_ptr thrown(auto&& raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ErrorTextTest, FullTextFormByKindOfError) {
    struct Case {
        std::exception_ptr error;
        std::string text;
    };
    // Each case is one kind of error. FormatException keeps its type name, the schema error puts
    // both version numbers into the text, runtime_error gives its what() text, and a thrown int
    // gets the generic fallback.
    const Case cases[] = {
        {thrown([] { throw FormatException("Неверный PIN"); }), "FormatException: Неверный PIN"},
        {thrown([] { throw SchemaTooNewException(15, 14); }),
         "База данных создана более новой версией программы (схема 15, поддерживается 14). Обновите программу."},
        {thrown([] { throw std::runtime_error("disk I/O error"); }), "disk I/O error"},
        {thrown([] { throw 42; }), "Неизвестная ошибка"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorFullText(c.error), c.text);
}

TEST(ErrorTextTest, ShownTextDropsTheFirstOccurrenceOfEachPrefixWhereverItStands) {
    // Each prefix is dropped at most once: "Exception: Exception: twice" keeps the second one,
    // while "FormatException: Exception: both" loses both because they are different prefixes.
    const std::pair<std::string, std::string> cases[] = {
        {"FormatException: Неверный PIN", "Неверный PIN"}, {"Exception: boom", "boom"},
        {"Ошибка: Exception: внутри", "Ошибка: внутри"},   {"Exception: Exception: twice", "Exception: twice"},
        {"FormatException: Exception: both", "both"},      {"plain", "plain"},
    };
    for (const auto& [full, shown] : cases) EXPECT_EQ(errorMessageText(full), shown) << full;
}

class MessagesTest : public ::testing::Test {
protected:
    MessagesTest() {
        window_.resize(800, 600);
        window_.show();
    }
    // The bar is looked up by its object name; it is null until a message has been shown.
    SnackBar* bar() { return window_.findChild<SnackBar*>("snackBar"); }

    // Declared before window_ so the application outlives the window and its bar.
    QtApplicationScope qt_;
    QWidget window_;
};

TEST_F(MessagesTest, ErrorReplacesTheShownMessageAtOnce) {
    // Messages shown through a child land in one bar on the top-level window, and the error
    // replaces the success text at once without waiting for it to expire.
    auto* child = new QWidget(&window_);
    showSuccess(child, "Сохранено");
    showError(child, FormatException("Неверный PIN"));

    EXPECT_EQ(window_.findChildren<SnackBar*>().size(), 1);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->text(), "Неверный PIN");
    EXPECT_EQ(bar()->kind(), SnackBar::Kind::error);
    EXPECT_LE(bar()->geometry().bottom(), window_.height());
}

TEST_F(MessagesTest, EngineFailureIsExplainedAndARefusalIsShownAsItIs) {
    showError(&window_, SqliteError("database or disk is full", 13));
    // Engine error codes 13 and 5 each get an explanation line above the engine's own text, while
    // a FormatException is shown unchanged.
    EXPECT_EQ(bar()->text(), "Диск заполнен: освободите место и повторите\ndatabase or disk is full");
    saveScreenshot(window_, "snack-bar-disk-full");
    // As it reaches the page's guard.
    guarded(&window_, [] { throw SqliteError("database is locked", 5); });
    EXPECT_EQ(bar()->text(), "База занята другой операцией, повторите через несколько секунд\ndatabase is locked");
    showError(&window_, FormatException("Неверный PIN"));
    EXPECT_EQ(bar()->text(), "Неверный PIN");
}

TEST_F(MessagesTest, MessageStaysOnTopOfAPagePutIntoTheWindowAfterIt) {
    showSuccess(&window_, "Смена открыта");
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->kind(), SnackBar::Kind::normal);

    // The next home page arrives while the message is still shown.
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    // The page is parented after the bar exists, so as a later sibling it would stack above the
    // bar. The childAt check at the bar's centre proves the bar stays on top.
    page->setParent(&window_);
    page->setGeometry(window_.rect());
    page->show();

    QWidget* atMessage = window_.childAt(bar()->geometry().center());
    ASSERT_NE(atMessage, nullptr);
    EXPECT_TRUE(atMessage == bar() || bar()->isAncestorOf(atMessage));
}

TEST_F(MessagesTest, GuardShowsWhateverTheActionThrowsAndLetsNothingOut) {
    guarded(&window_, [] { throw FormatException("Корзина пуста"); });
    EXPECT_EQ(bar()->text(), "Корзина пуста");
    // The guard also strips the type prefix from a plain runtime_error, and turns a thrown
    // non-exception into the generic text.
    guarded(&window_, [] { throw std::runtime_error("Exception: no such table: x"); });
    EXPECT_EQ(bar()->text(), "no such table: x");
    guarded(&window_, [] { throw 1; });
    EXPECT_EQ(bar()->text(), "Неизвестная ошибка");
}

// What the bar shows now, empty when it is hidden.
QString shownBy(SnackBar& bar) { return bar.isVisible() ? bar.text() : QString(); }

// The result is dereferenced, so the bar must already have its close button child.
QToolButton& closeButton(SnackBar& bar) { return *bar.findChild<QToolButton*>("snackBarClose"); }

TEST_F(MessagesTest, ALastingNoticeOutlivesTheTimeLimitAPageChangeAndAMessageOverIt) {
    auto* shell = new QWidget(&window_);
    shell->show();
    SnackBar& bar = SnackBar::of(shell);
    bar.showLasting(shell, "Доступно обновление 2.2.0", "Открыть", [] {});
    EXPECT_TRUE(closeButton(bar).isVisible());
    // clearMessage removes ordinary messages but leaves a lasting notice in place.
    clearMessage(shell);
    EXPECT_EQ(shownBy(bar), "Доступно обновление 2.2.0");

    // A message covers it and goes after its time; the notice does not.
    showSuccess(shell, "Настройки сохранены");
    EXPECT_EQ(shownBy(bar), "Настройки сохранены");
    // The close button belongs to the lasting notice only and hides while an ordinary message
    // covers it.
    EXPECT_FALSE(closeButton(bar).isVisible());
    QElapsedTimer clock;
    clock.start();
    // Events are processed for the display time plus a 500 ms margin, so the message's timer can
    // fire and uncover the notice.
    while (clock.elapsed() < SnackBar::displayMilliseconds + 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(shownBy(bar), "Доступно обновление 2.2.0");
    EXPECT_EQ(bar.findChild<QPushButton*>("snackBarAction")->text(), "Открыть");
}

TEST_F(MessagesTest, ALastingNoticeGoesWhenActedOnClosedOrItsOwnerLeaves) {
    auto* shell = new QWidget(&window_);
    shell->show();
    SnackBar& bar = SnackBar::of(shell);
    int opened = 0;
    bar.showLasting(shell, "Доступно обновление 2.2.0", "Открыть", [&opened] { ++opened; });
    // Clicking the action runs the callback once and dismisses the notice; a later message and
    // clearMessage do not bring it back.
    QTest::mouseClick(bar.findChild<QPushButton*>("snackBarAction"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shownBy(bar), "");
    showSuccess(shell, "Смена открыта");
    clearMessage(shell);
    EXPECT_EQ(shownBy(bar), "");

    bar.showLasting(shell, "Доступно обновление 2.2.0", "Открыть", [&opened] { ++opened; });
    // Closing dismisses the notice without running the callback, so opened stays 1.
    QTest::mouseClick(&closeButton(bar), Qt::LeftButton);
    EXPECT_EQ(shownBy(bar), "");
    clearMessage(shell);
    EXPECT_EQ(shownBy(bar), "");
    EXPECT_EQ(opened, 1);

    // Logging out takes the shell off screen, then deletes it; either takes its notice along.
    bar.showLasting(shell, "Доступно обновление 2.2.0", "Открыть", [] {});
    // The bar is empty right after this call, before any deferred deletion, so taking the shell
    // off screen is enough to drop its notice.
    discardLater(shell);
    EXPECT_EQ(shownBy(bar), "");
    auto* next = new QWidget(&window_);
    next->show();
    bar.showLasting(next, "Доступно обновление 2.2.0", "Открыть", [] {});
    showSuccess(next, "Вход выполнен");
    // The owner is deleted while a success message covers its notice; clearMessage on the window
    // must then leave nothing shown.
    delete next;
    clearMessage(&window_);
    EXPECT_EQ(shownBy(bar), "");
}

}  // namespace
}  // namespace kavro::test
