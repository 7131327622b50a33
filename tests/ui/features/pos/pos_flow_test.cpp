// A day at the till through the real start-up, shell and widgets, printing into a recording
// print system: the shift, scanning and searching, the three ways to pay, a discount, the
// receipt, cash moved by hand and the blind close of the shift.

#include <chrono>
#include <thread>

#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "domain/partners/customer_payment_kind.h"
#include "features/pos/pos_flow_fixture.h"
#include "ui/view_models/background_reads.h"

namespace kavro::test {
namespace {

// Records every window other than the main one that is shown, however briefly.
class StrayWindows : public QObject {
public:
    explicit StrayWindows(QWidget* main) : main_(main) { qApp->installEventFilter(this); }
    ~StrayWindows() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow() && widget != main_) {
            shown << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        }
        return false;
    }

private:
    QWidget* main_;
};

// Opening the till shows none of its parts as a window of its own, which would take the
// activation from the main window and leave the keyboard focus nowhere.
TEST_F(PosFlowTest, OpeningTheTillKeepsTheMainWindowActive) {
    start();
    loginWithPin(defaultPin);
    settle();
    ASSERT_EQ(QApplication::activeWindow(), window_.get());
    StrayWindows strays(window_.get());
    window_->findChild<QToolButton*>(QStringLiteral("nav_pos"))->click();
    settle();
    ASSERT_NE(till(), nullptr);
    EXPECT_EQ(strays.shown.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(QApplication::activeWindow(), window_.get());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(top->isVisible() && top != window_.get()) << top->objectName().toStdString();
    }
    EXPECT_EQ(searchField(), QApplication::focusWidget());
}

// The till's goods are read off the UI thread: the page opens at once, says it is loading,
// and shows the goods once they are in; a search keeps the goods shown until its own arrive.
TEST_F(PosFlowTest, TheTillOpensAtOnceAndShowsItsGoodsWhenTheyArrive) {
    start();
    loginWithPin(defaultPin);
    addProduct("Молоко 3,2%", 8900, 5, "4601234567890");
    addProduct("Хлеб бородинский", 6000, 1, "");
    // The worker busy with a slow read, as a large shop keeps it, so the page's read waits.
    const auto busy = [this] {
        app().registry().get<BackgroundReads>().run(
            window_.get(),
            [](KavroRepository&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return 0;
            },
            [](int) {});
    };
    busy();
    window_->findChild<QToolButton*>(QStringLiteral("nav_pos"))->click();
    QCoreApplication::processEvents();
    ASSERT_NE(till(), nullptr);
    EXPECT_EQ(goods().rowCount(), 0);
    EXPECT_TRUE(child<QLabel>(till(), "goodsLoading")->isVisible());
    EXPECT_FALSE(child<QLabel>(till(), "nothingFound")->isVisible()) << "nothing is known to be missing yet";
    settle();
    EXPECT_EQ(goods().rowCount(), 2);
    EXPECT_FALSE(child<QLabel>(till(), "goodsLoading")->isVisible());

    // A key's search: the grid keeps the goods it shows until the new ones are read.
    busy();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("х"));
    QApplication::sendEvent(searchField(), &press);
    EXPECT_EQ(goods().rowCount(), 2);
    EXPECT_EQ(goods().pendingSearch(), "х");
    settle();
    EXPECT_EQ(goods().rowCount(), 1);
    EXPECT_EQ(goods().search(), "х");
}

TEST_F(PosFlowTest, WhileTheSearchIndexIsBuiltThePickerSaysHowFarItHasGot) {
    startWithUnindexedCatalogue(100000);
    loginWithPin(defaultPin);
    window_->resize(700, 800);
    settle();
    StrayWindows strays(window_.get());
    // The till's first listing starts the build and is answered from the table meanwhile.
    showPage("nav_pos");
    ASSERT_NE(till(), nullptr);
    auto* progress = child<QLabel>(till(), "searchIndexProgress");
    ASSERT_TRUE(progress->isVisible()) << "the build was over before the till showed";
    const QRegularExpression text(QStringLiteral("^Готовим поиск товаров: \\d{1,2}\u00a0%$"));
    EXPECT_TRUE(text.match(progress->text()).hasMatch()) << progress->text().toStdString();
    EXPECT_EQ(goods().total(), 100000);
    EXPECT_EQ(strays.shown.join(QStringLiteral(", ")).toStdString(), "");
    // At 700 pixels the line fits in the goods card, under the field.
    QWidget* picker = child(till(), "productPicker");
    EXPECT_GE(progress->width(), progress->sizeHint().width());
    EXPECT_TRUE(picker->rect().contains(QRect(progress->mapTo(picker, QPoint(0, 0)), progress->size())));
    EXPECT_LT(searchField()->geometry().bottom(), progress->geometry().top());
    saveScreenshot(*window_, QStringLiteral("till-search-index-700x800"));

    typeInto(searchField(), QStringLiteral("товар 4242"));
    settle();
    EXPECT_EQ(goods().total(), 11);
    QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 120000);
    EXPECT_EQ(goods().total(), 11);
    EXPECT_EQ(goods().productAt(0).name(), "Товар 4242");
}

TEST_F(PosFlowTest, ScanningAndSearchingFillTheCartWithinTheStock) {
    openTill();
    const QAbstractItemModelTester grid(&goods(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(goods().total(), 3);
    EXPECT_EQ(searchField(), QApplication::focusWidget());

    submit(QStringLiteral("4601234567890"));
    EXPECT_EQ(cart(), (std::vector<std::pair<std::string, double>>{{"Молоко 3,2%", 1}}));
    EXPECT_TRUE(searchField()->text().isEmpty());
    EXPECT_EQ(goods().total(), 3);

    // Typed letters filter as they come; Enter on the one match adds it.
    searchField()->clear();
    typeText(searchField(), QStringLiteral("бородин"));
    EXPECT_EQ(goods().total(), 1);
    QTest::keyClick(searchField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(cart().back(), (std::pair<std::string, double>{"Хлеб бородинский", 1}));

    submit(QStringLiteral("бородин"));
    EXPECT_EQ(snackBarText(), QStringLiteral("В наличии только 1 шт"));
    EXPECT_EQ(cart().back().second, 1);
    EXPECT_EQ(searchField()->text(), QStringLiteral("бородин"));

    submit(QStringLiteral("нет такого"));
    EXPECT_EQ(snackBarText(), QStringLiteral("Товар не найден"));
    EXPECT_EQ(goods().total(), 0);
    EXPECT_TRUE(child<QLabel>(till(), "nothingFound")->isVisible());

    // Several matches only filter.
    submit(QStringLiteral("о"));
    EXPECT_EQ(goods().total(), 3);
    EXPECT_EQ(cart().size(), 2u);

    // Minus on the bread's line takes it out; plus on the milk goes up.
    auto lines = till()->findChildren<QToolButton*>(QStringLiteral("cartLinePlus"));
    ASSERT_EQ(lines.size(), 2);
    lines[0]->click();
    till()->findChildren<QToolButton*>(QStringLiteral("cartLineMinus"))[1]->click();
    settle();
    EXPECT_EQ(cart(), (std::vector<std::pair<std::string, double>>{{"Молоко 3,2%", 2}}));

    // Side by side from 920 pixels of body, the cart 410 wide from 1100; stacked below 920, the
    // goods above, with three fifths of the height where the room kept for three whole lines of
    // the receipt leaves them that much. With a PIN of the administrator's own nothing stands
    // above the till.
    session().changeOwnPin("4815", "4815");
    settle();
    QWidget* picker = child(till(), "productPicker");
    QWidget* panel = child(till(), "cartPanel");
    struct Case {
        QSize window;
        bool sideBySide;
        int cartWidth;
    };
    for (const Case c : {Case{{1600, 800}, true, 410}, Case{{1280, 800}, true, 350}, Case{{900, 800}, false, 0},
                         Case{{900, 1000}, false, 0}}) {
        window_->resize(c.window);
        settle();
        EXPECT_EQ(panel->y() == picker->y(), c.sideBySide) << c.window.width();
        if (c.sideBySide) {
            EXPECT_EQ(panel->width(), c.cartWidth) << c.window.width();
        } else {
            EXPECT_LT(picker->y(), panel->y()) << c.window.width();
            if (c.window.height() >= 1000) {
                EXPECT_GT(picker->height(), panel->height()) << c.window.height();
            }
        }
    }
    saveScreenshot(*window_, QStringLiteral("till-narrow"));
}

TEST_F(PosFlowTest, ASaleIsPaidInCashByCardOrBothAndItsReceiptPrints) {
    openTill();
    submit(QStringLiteral("4601234567890"));
    EXPECT_EQ(payButton()->text(), QStringLiteral("Смена закрыта"));
    EXPECT_FALSE(payButton()->isEnabled());

    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(session().shiftOpen());
    EXPECT_EQ(payButton()->text(), QStringLiteral("К оплате"));
    EXPECT_TRUE(payButton()->isEnabled());
    EXPECT_EQ(child<QPushButton>(till(), "shiftButton")->text(), QStringLiteral("Закрыть смену"));

    // Cash with change, completed by Enter in the cash field; a second Enter sells nothing more.
    submit(QStringLiteral("4601234567890"));
    saveScreenshot(*window_, QStringLiteral("till-with-cart"));
    CheckoutDialog* checkout = pay();
    auto* cash = child<QLineEdit>(checkout, "cashField");
    EXPECT_EQ(cash->text(), QStringLiteral("178,00"));
    typeInto(cash, QStringLiteral("500"));
    EXPECT_EQ(child<QLabel>(checkout, "changeValue")->text(), QStringLiteral("322,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_TRUE(child<QLabel>(checkout, "changeValue")->isVisibleTo(checkout));
    QTest::keyClick(cash, Qt::Key_Return);
    QTest::keyClick(cash, Qt::Key_Return);
    settle();
    EXPECT_EQ(salesCount(), 1);
    SqlRow sale = lastSale();
    EXPECT_EQ(sale["payment_method"].text(), "cash");
    EXPECT_EQ(sale["change_due_minor"].integer(), 32200);
    EXPECT_TRUE(pos().cart().empty());

    // The receipt dialog lists the line and prints the goods receipt, as often as asked.
    auto* receipt = child<ReceiptDialog>(till(), "receiptDialog");
    EXPECT_EQ(child<QLabel>(receipt, "receiptTitle")->text(),
              QStringLiteral("Продажа №") + QString::number(sale["id"].integer()) + QStringLiteral(" завершена"));
    EXPECT_EQ(child<QLabel>(receipt, "receiptLineQty")->text(),
              QStringLiteral("2 шт × 89,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_EQ(child<QLabel>(receipt, "receiptChange")->text(),
              QStringLiteral("322,00") + kNbsp + QStringLiteral("₽"));
    QTest::mouseClick(child<QPushButton>(receipt, "printReceiptButton"), Qt::LeftButton);
    settle();
    ASSERT_EQ(printing_.jobs.size(), 1u);
    EXPECT_EQ(printing_.jobs[0].pdf.rfind("%PDF", 0), 0u);
    // A kept file is named by its number, so it is not offered over the last one's.
    EXPECT_EQ(printing_.jobs[0].jobName, "Товарный чек");
    EXPECT_EQ(printing_.jobs[0].fileName, "Товарный чек №" + std::to_string(sale["id"].integer()));
    printing_.refusal = "Принтер не отвечает";
    QTest::mouseClick(child<QPushButton>(receipt, "printReceiptButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(receipt->isVisible());
    EXPECT_EQ(messageIn(receipt), QStringLiteral("Принтер не отвечает"));
    printing_.refusal.reset();
    QTest::mouseClick(child<QPushButton>(receipt, "receiptDoneButton"), Qt::LeftButton);
    settle();
    // Offscreen, the window takes its activation back from the dialog only when asked.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    EXPECT_EQ(searchField(), QApplication::focusWidget());
    EXPECT_EQ(goods().total(), 3);
    EXPECT_EQ(goods().productAt(0).name(), "Молоко 3,2%");
    EXPECT_EQ(goods().productAt(0).stock(), 3);

    // Card: no cash field and no change, the whole amount cashless.
    submit(QStringLiteral("4601234567890"));
    checkout = pay();
    QTest::mouseClick(child<QPushButton>(checkout, "cardSegment"), Qt::LeftButton);
    EXPECT_FALSE(child<QLineEdit>(checkout, "cashField")->isVisibleTo(checkout));
    EXPECT_FALSE(child<QLabel>(checkout, "changeValue")->isVisibleTo(checkout));
    sale = complete(checkout);
    EXPECT_EQ(sale["payment_method"].text(), "card");
    EXPECT_EQ(sale["cashless_minor"].integer(), 8900);
    EXPECT_EQ(sale["change_due_minor"].integer(), 0);

    // Both: the card field starts with the whole amount and the cash field with 0.
    submit(QStringLiteral("сыр"));
    checkout = pay();
    QTest::mouseClick(child<QPushButton>(checkout, "mixedSegment"), Qt::LeftButton);
    auto* cashless = child<QLineEdit>(checkout, "cashlessField");
    cash = child<QLineEdit>(checkout, "cashField");
    EXPECT_EQ(cashless->text(), QStringLiteral("1") + kNbsp + QStringLiteral("000,00"));
    EXPECT_EQ(cash->text(), QStringLiteral("0,00"));
    typeInto(cashless, QStringLiteral("300"));
    EXPECT_EQ(child<QLabel>(checkout, "cashDueHint")->text(),
              QStringLiteral("Наличными нужно 700,00") + kNbsp + QStringLiteral("₽"));
    typeInto(cash, QStringLiteral("1000"));
    checkout->adjustSize();
    saveScreenshot(*checkout, QStringLiteral("checkout-mixed"));
    sale = complete(checkout);
    EXPECT_EQ(sale["payment_method"].text(), "mixed");
    EXPECT_EQ(sale["cashless_minor"].integer(), 30000);
    EXPECT_EQ(sale["change_due_minor"].integer(), 30000);
}

TEST_F(PosFlowTest, AShortPaymentIsRefusedInTheDialogWithoutCoveringAnythingInIt) {
    openTill();
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    submit(QStringLiteral("4601234567890"));
    CheckoutDialog* checkout = pay();
    typeInto(child<QLineEdit>(checkout, "cashField"), QStringLiteral("10"));
    QTest::mouseClick(child<QPushButton>(checkout, "completeSaleButton"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(checkout->isVisible());
    EXPECT_EQ(messageIn(checkout),
              QStringLiteral("Недостаточно оплаты: требуется 89,00") + kNbsp + QStringLiteral("₽"));

    SnackBar* bar = SnackBar::existing(checkout);
    const QRect message = bar->geometry();
    EXPECT_TRUE(checkout->rect().contains(message));
    for (QWidget* widget : checkout->findChildren<QWidget*>()) {
        if (widget == bar || bar->isAncestorOf(widget) || !widget->isVisible()) continue;
        if (qobject_cast<QAbstractButton*>(widget) == nullptr && qobject_cast<QLineEdit*>(widget) == nullptr &&
            qobject_cast<QLabel*>(widget) == nullptr) {
            continue;
        }
        const QRect place(widget->mapTo(checkout, QPoint(0, 0)), widget->size());
        EXPECT_FALSE(message.intersects(place)) << widget->objectName().toStdString() << " is covered";
    }
    saveScreenshot(*checkout, QStringLiteral("checkout-short-payment"));
    // It stays while the dialog is open rather than running out.
    for (const QTimer* timer : bar->findChildren<QTimer*>()) EXPECT_FALSE(timer->isActive());

    typeInto(child<QLineEdit>(checkout, "cashField"), QStringLiteral("100"));
    const SqlRow sale = complete(checkout);
    EXPECT_EQ(sale["change_due_minor"].integer(), 1100);
}

TEST_F(PosFlowTest, AnAmountThatDoesNotReadIsRefusedAndNeverTakenForZero) {
    openTill();
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    submit(QStringLiteral("4601234567890"));
    CheckoutDialog* checkout = pay();
    // A Cyrillic О for the zero: the discount was once taken for none and the sale went through.
    for (const char* field : {"discountField", "cashField"}) {
        typeInto(child<QLineEdit>(checkout, field), QStringLiteral("1О"));
        QTest::mouseClick(child<QPushButton>(checkout, "completeSaleButton"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(checkout->isVisible()) << field;
        EXPECT_EQ(messageIn(checkout), QStringLiteral("Введите сумму числом")) << field;
        EXPECT_EQ(salesCount(), 0) << field;
        saveScreenshot(*checkout, QStringLiteral("checkout-unreadable-") + QString::fromLatin1(field));
        typeInto(child<QLineEdit>(checkout, field), QString());
    }
    // Digits grouped with the narrow no-break space read as the no-break space does.
    typeInto(child<QLineEdit>(checkout, "cashField"), QStringLiteral("1\u202F000"));
    EXPECT_EQ(child<QLabel>(checkout, "changeValue")->text(), QStringLiteral("911,00") + kNbsp + QStringLiteral("₽"));
    const SqlRow sale = complete(checkout);
    EXPECT_EQ(sale["change_due_minor"].integer(), 91100);

    QTest::mouseClick(child<QPushButton>(till(), "cashButton"), Qt::LeftButton);
    settle();
    auto* cashDialog = child<CashDialog>(till(), "cashDialog");
    QTest::mouseClick(child<QPushButton>(cashDialog, "depositSegment"), Qt::LeftButton);
    typeInto(child<QLineEdit>(cashDialog, "cashAmountField"), QStringLiteral("5О0"));
    QTest::mouseClick(child<QPushButton>(cashDialog, "cashRecordButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(cashDialog->isVisible());
    EXPECT_EQ(messageIn(cashDialog), QStringLiteral("Введите сумму числом"));
    EXPECT_EQ(pos().cash().at("onHand"), Money::fromMinor(8900));
    typeInto(child<QLineEdit>(cashDialog, "cashAmountField"), QStringLiteral("1\u202F500,50"));
    QTest::mouseClick(child<QPushButton>(cashDialog, "cashRecordButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(pos().cash().at("onHand"), Money::fromMinor(8900 + 150050));
}

TEST_F(PosFlowTest, ADiscountShowsThePriceWithoutItAndIsOfferedOnlyWithTheRight) {
    openTill();
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    submit(QStringLiteral("сыр"));
    CheckoutDialog* checkout = pay();
    auto* withoutDiscount = child<QLabel>(checkout, "checkoutWithoutDiscount");
    auto* reason = child<QLineEdit>(checkout, "discountReasonField");
    EXPECT_FALSE(withoutDiscount->isVisibleTo(checkout));
    EXPECT_FALSE(reason->isVisibleTo(checkout));
    typeInto(child<QLineEdit>(checkout, "discountField"), QStringLiteral("100"));
    EXPECT_EQ(child<QLabel>(checkout, "checkoutTotalDue")->text(),
              QStringLiteral("900,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_TRUE(withoutDiscount->isVisibleTo(checkout));
    EXPECT_EQ(withoutDiscount->text(),
              QStringLiteral("без скидки 1") + kNbsp + QStringLiteral("000,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_EQ(child<QLineEdit>(checkout, "cashField")->text(), QStringLiteral("900,00"));
    EXPECT_TRUE(reason->isVisibleTo(checkout));
    typeInto(reason, QStringLiteral("Постоянный покупатель"));
    const SqlRow sale = complete(checkout);
    EXPECT_EQ(sale["total_minor"].integer(), 90000);
    EXPECT_EQ(sale["discount_minor"].integer(), 10000);

    // A cashier without the right sees no discount field at all.
    session().logout();
    settle();
    repository().database().db().execute(
        "INSERT INTO employees (name, pin, role, permissions) VALUES ('Ирина', 'no-pin', 'cashier', 'sell')");
    const Employee cashier =
        Employee::fromMap(*repository().database().db().queryOne("SELECT * FROM employees WHERE name = 'Ирина'"));
    pos().add(repository().products().listProducts(false, "сыр").front());
    CheckoutDialog noRight(pos(), cashier);
    EXPECT_EQ(noRight.findChild<QLineEdit*>(QStringLiteral("discountField")), nullptr);
    EXPECT_EQ(noRight.amounts().discount, Money::zero);
}

TEST_F(PosFlowTest, ACashierSeesTheDiscountFieldOnlyOnceTheAdministratorTicksTheRight) {
    openTill();
    const Employee irina = repository().employees().saveEmployee(std::nullopt, "Ирина", {"sell"}, "1111", "cashier");
    app().registry().get<AdminViewModel>().load();

    switchTo(QStringLiteral("1111"));
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    submit(QStringLiteral("сыр"));
    CheckoutDialog* checkout = pay();
    EXPECT_EQ(checkout->findChild<QLineEdit*>(QStringLiteral("discountField")), nullptr);
    QTest::mouseClick(child<QPushButton>(checkout, "checkoutCancel"), Qt::LeftButton);
    settle();

    // The administrator ticks "Скидки на чек" on her card.
    switchTo(QString::fromLatin1(defaultPin));
    showPage("nav_employees");
    QTest::mouseClick(child<QToolButton>(window_.get(), ("editEmployee_" + std::to_string(irina.id())).c_str()),
                      Qt::LeftButton);
    settle();
    auto* dialog = child<EmployeeDialog>(window_.get(), "employeeDialog");
    auto* discountTile = child<QCheckBox>(dialog, "permission_give_discount");
    EXPECT_EQ(discountTile->text(), QStringLiteral("Скидки на чек"));
    discountTile->click();
    QTest::mouseClick(child<QPushButton>(dialog, "saveEmployeeButton"), Qt::LeftButton);
    settle();
    ASSERT_EQ(window_->findChild<EmployeeDialog*>(), nullptr);

    // Her shift is still open; her next checkout offers the discount.
    switchTo(QStringLiteral("1111"));
    EXPECT_EQ(payButton()->text(), QStringLiteral("К оплате"));
    submit(QStringLiteral("сыр"));
    checkout = pay();
    EXPECT_TRUE(child<QLineEdit>(checkout, "discountField")->isVisibleTo(checkout));
}

TEST_F(PosFlowTest, CashMovesWithinTheDrawerAndTheShiftClosesOnlyOnAReadableCount) {
    openTill();
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();

    // A collection above the cash on hand is refused inside the dialog, which stays.
    QTest::mouseClick(child<QPushButton>(till(), "cashButton"), Qt::LeftButton);
    settle();
    auto* cashDialog = child<CashDialog>(till(), "cashDialog");
    typeInto(child<QLineEdit>(cashDialog, "cashAmountField"), QStringLiteral("1 000"));
    QTest::mouseClick(child<QPushButton>(cashDialog, "cashRecordButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(cashDialog->isVisible());
    EXPECT_EQ(messageIn(cashDialog), QStringLiteral("В кассе только 0,00") + kNbsp + QStringLiteral("₽"));
    QTest::mouseClick(child<QPushButton>(cashDialog, "depositSegment"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(cashDialog, "cashRecordButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(snackBarText(), QStringLiteral("Внесение записано"));
    EXPECT_EQ(pos().cash().at("onHand"), Money::fromMinor(100000));

    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    auto* close = child<CloseShiftDialog>(till(), "closeShiftDialog");
    auto* counted = child<QLineEdit>(close, "countedCashField");
    auto* confirm = child<QPushButton>(close, "confirmCloseShiftButton");
    auto* expected = child<QLabel>(close, "expectedCash");
    EXPECT_FALSE(expected->isVisibleTo(close));

    // Empty, or mistyped with a Cyrillic О for the zero, is no count: nothing closes, nothing shows.
    for (const QString& text : {QString(), QStringLiteral("1 500,5О")}) {
        typeInto(counted, text);
        QTest::mouseClick(confirm, Qt::LeftButton);
        settle();
        EXPECT_EQ(messageIn(close), QStringLiteral("Введите пересчитанную сумму")) << text.toStdString();
        EXPECT_FALSE(expected->isVisibleTo(close));
        EXPECT_TRUE(session().shiftOpen());
    }

    // A difference without a comment is refused, and from then on the expected cash shows.
    typeInto(counted, QStringLiteral("950"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    EXPECT_EQ(messageIn(close),
              QStringLiteral("Расхождение -50,00") + kNbsp + QStringLiteral("₽ — опишите причину"));
    EXPECT_TRUE(expected->isVisibleTo(close));
    EXPECT_EQ(expected->text(), QStringLiteral("1") + kNbsp + QStringLiteral("000,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_EQ(child<QLabel>(close, "differenceLabel")->text(), QStringLiteral("Недостача"));
    EXPECT_FALSE(child<QPushButton>(close, "showExpectedButton")->isVisibleTo(close));
    EXPECT_TRUE(session().shiftOpen());
    saveScreenshot(*close, QStringLiteral("close-shift-refused"));

    // With a comment it closes; the button is off while the close is written.
    bool enabledDuringWrite = true;
    QObject::connect(&session(), &SessionViewModel::changed, close, [&] { enabledDuringWrite = confirm->isEnabled(); });
    typeInto(child<QLineEdit>(close, "cashierCommentField"), QStringLiteral("Сдача без чека"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    EXPECT_FALSE(enabledDuringWrite);
    EXPECT_FALSE(session().shiftOpen());
    EXPECT_EQ(snackBarText(), QStringLiteral("Смена закрыта, расхождение -50,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_EQ(payButton()->text(), QStringLiteral("Смена закрыта"));
}

// What the issue saw: Наличными and Внесения listed, a customer's cash advance counted in the
// expected cash and nowhere in the list; and a count that matched it read "Излишек 0,00 ₽".
TEST_F(PosFlowTest, TheCloseShiftListShowsEveryPartOfTheExpectedCashAndAMatchingCountIsNoSurplus) {
    openTill();
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    submit(QStringLiteral("4601234567890"));
    complete(pay());
    const std::int64_t admin = session().employee()->id();
    repository().shifts().moveCash(Money::fromMinor(200000), admin, "Размен", "deposit");
    const std::int64_t customer =
        repository().customers().saveCustomer(std::nullopt, "Иван", "", "", "", 0, Money::zero, "").id();
    repository().customers().payFromCustomer(Money::fromMinor(300000), customer, admin, CustomerPaymentKind::advance,
                                             "cash", "");

    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    auto* close = child<CloseShiftDialog>(till(), "closeShiftDialog");
    QTest::mouseClick(child<QPushButton>(close, "showExpectedButton"), Qt::LeftButton);
    settle();
    const auto shown = [&](const char* name) { return child<QLabel>(close, name)->text(); };
    EXPECT_EQ(shown("shiftCashSales"), QStringLiteral("89,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_EQ(shown("shiftDeposits"), QStringLiteral("2") + kNbsp + QStringLiteral("000,00") + kNbsp + "₽");
    EXPECT_EQ(shown("shiftCustomerReceipts"), QStringLiteral("3") + kNbsp + QStringLiteral("000,00") + kNbsp + "₽");
    EXPECT_EQ(shown("expectedCash"), QStringLiteral("5") + kNbsp + QStringLiteral("089,00") + kNbsp + "₽");
    // Parts the shift had none of stay off the list.
    EXPECT_EQ(close->findChild<QLabel*>("shiftSupplierPayments"), nullptr);
    EXPECT_EQ(close->findChild<QLabel*>("shiftExpenses"), nullptr);

    typeInto(child<QLineEdit>(close, "countedCashField"), QStringLiteral("5 089"));
    settle();
    EXPECT_EQ(child<QLabel>(close, "differenceLabel")->text(), QStringLiteral("Расхождений нет"));
    EXPECT_FALSE(child<QLabel>(close, "differenceValue")->isVisibleTo(close));
    saveScreenshot(*close, QStringLiteral("close-shift-every-part"));
    typeInto(child<QLineEdit>(close, "countedCashField"), QStringLiteral("5 100"));
    settle();
    EXPECT_EQ(child<QLabel>(close, "differenceLabel")->text(), QStringLiteral("Излишек"));
    EXPECT_EQ(shown("differenceValue"), QStringLiteral("11,00") + kNbsp + QStringLiteral("₽"));
}

}  // namespace
}  // namespace kavro::test
