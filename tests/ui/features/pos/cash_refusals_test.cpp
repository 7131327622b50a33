// The refusals of the cash dialogs on a 1366×768 laptop: a refusal is about the value it was
// given, so it goes once the value is changed, and the dialog's buttons stay where they were.

#include "data/repositories/shifts/shifts_repository.h"
#include "features/pos/pos_flow_fixture.h"
#include "screen_size.h"

namespace kavro::test {
namespace {

// SetUp opens the shift, so each test starts with an open shift and an empty drawer.
class CashRefusalsTest : public PosFlowTest {
protected:
    void SetUp() override {
        openTill();
        // The window is 48 pixels shorter than the 1366×768 screen held by screen_.
        window_->resize(1366, 720);
        QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
        settle();
    }
    // A global rectangle, so a comparison catches the dialog moving as well as the button moving
    // inside it.
    static QRect onScreen(QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

    // Built with the fixture, before SetUp, so the screen size is already in place when openTill()
    // starts the program.
    ScopedScreenSize screen_{QSize(1366, 768)};
};

TEST_F(CashRefusalsTest, ADifferenceRefusedGoesOnceTheCountMatchesAndTheCloseButtonStays) {
    // This deposit of 152229348 minor is 1 522 293,48, all the drawer should hold, so a count of 1
    // 522 000 is 293,48 short.
    repository().shifts().moveCash(Money::fromMinor(152229348), session().employee()->id(), "Размен", "deposit");
    // With the shift open, the same button now opens the close dialog.
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    auto* close = child<CloseShiftDialog>(till(), "closeShiftDialog");
    auto* counted = child<QLineEdit>(close, "countedCashField");
    auto* confirm = child<QPushButton>(close, "confirmCloseShiftButton");

    typeInto(counted, QStringLiteral("1 522 000"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    ASSERT_EQ(messageIn(close),
              QStringLiteral("Расхождение -293,48") + kNbsp + QStringLiteral("₽ — опишите причину"));
    // The button's place at the time of the refusal; every later state must keep it.
    const QRect refused = onScreen(confirm);
    saveScreenshot(*close, QStringLiteral("close-shift-difference-refused"));

    typeInto(counted, QStringLiteral("1 522 293,48"));
    settle();
    // Typing the exact count clears the refusal without another click.
    EXPECT_EQ(child<QLabel>(close, "differenceLabel")->text(), QStringLiteral("Расхождений нет"));
    EXPECT_EQ(messageIn(close), QString()) << "nothing left to describe";
    EXPECT_EQ(onScreen(confirm), refused);
    saveScreenshot(*close, QStringLiteral("close-shift-difference-mended"));

    // Refused again for a count still off, it goes as a reason is typed.
    typeInto(counted, QStringLiteral("1 522 000"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    ASSERT_FALSE(messageIn(close).isEmpty());
    typeInto(child<QLineEdit>(close, "cashierCommentField"), QStringLiteral("Сдача без чека"));
    // No settle() is needed: the message goes while the comment is typed.
    EXPECT_EQ(messageIn(close), QString());
    EXPECT_EQ(onScreen(confirm), refused);
    // Confirm was not clicked again, so the shift stays open.
    EXPECT_TRUE(session().shiftOpen());
}

TEST_F(CashRefusalsTest, ACollectionRefusedGoesOnceItIsADepositAndTheRecordButtonStays) {
    QTest::mouseClick(child<QPushButton>(till(), "cashButton"), Qt::LeftButton);
    settle();
    auto* cash = child<CashDialog>(till(), "cashDialog");
    auto* record = child<QPushButton>(cash, "cashRecordButton");
    typeInto(child<QLineEdit>(cash, "cashAmountField"), QStringLiteral("1 489 990,00"));
    QTest::mouseClick(record, Qt::LeftButton);
    settle();
    // Collection is the starting segment, and the drawer holds nothing after SetUp, so any amount
    // is refused.
    ASSERT_EQ(messageIn(cash), QStringLiteral("В кассе только 0,00") + kNbsp + QStringLiteral("₽"));
    const QRect refused = onScreen(record);
    saveScreenshot(*cash, QStringLiteral("cash-collection-refused"));

    QTest::mouseClick(child<QPushButton>(cash, "depositSegment"), Qt::LeftButton);
    settle();
    EXPECT_EQ(messageIn(cash), QString());
    EXPECT_EQ(onScreen(record), refused);
    saveScreenshot(*cash, QStringLiteral("cash-deposit-chosen"));

    // The same for an amount mended to what the drawer holds.
    QTest::mouseClick(child<QPushButton>(cash, "collectionSegment"), Qt::LeftButton);
    QTest::mouseClick(record, Qt::LeftButton);
    settle();
    ASSERT_FALSE(messageIn(cash).isEmpty());
    // Zero is exactly what the drawer holds, so the collection is no longer refused.
    typeInto(child<QLineEdit>(cash, "cashAmountField"), QStringLiteral("0"));
    EXPECT_EQ(messageIn(cash), QString());
    EXPECT_EQ(onScreen(record), refused);
}

}  // namespace
}  // namespace kavro::test
