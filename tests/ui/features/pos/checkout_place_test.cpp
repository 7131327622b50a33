// The payment dialog under the cashier's pointer: changing the way to pay moves neither the dialog
// nor its buttons, on a 1366×768 laptop and in the 700×800 window.

#include "pos_flow_fixture.h"
#include "screen_size.h"

namespace kavro::test {
namespace {

class CheckoutPlaceTest : public PosFlowTest {};

TEST_F(CheckoutPlaceTest, TheDialogAndItsButtonsKeepTheirPlaceWhenTheWayToPayChanges) {
    openTill();
    // Opens the shift so the pay button is enabled; the settle comes after the product is added.
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    // A display case of 80 letters at 1 489 990,00 ₽.
    pos().add(Product::fromMap(*repository().database().db().queryOne(
        "SELECT * FROM products WHERE id = ?",
        {addProduct("Витрина холодильная «Арктика Люкс» с подсветкой и стеклянной дверью, 1,5 метра", 148999000, 1,
                    "")})));
    settle();
    for (const ScreenAndWindow& place : kLaptopAndNarrowWindows) {
        SCOPED_TRACE(place.window.width());
        // Scoped to one pass of the loop, so each place's screen size applies only while its
        // dialog is measured.
        const ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        settle();
        CheckoutDialog* dialog = pay();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* complete = child<QPushButton>(dialog, "completeSaleButton");
        // The frame geometry includes the window frame, so a move of the whole dialog is caught.
        const QRect opened = dialog->frameGeometry();
        const QPoint completeAt = complete->mapToGlobal(QPoint(0, 0));
        const QPoint cancelAt = child<QPushButton>(dialog, "checkoutCancel")->mapToGlobal(QPoint(0, 0));
        const QString where = QString::number(place.window.width());
        saveScreenshot(*dialog, QStringLiteral("checkout-cash-") + where);

        // The modes are visited in an order that returns to each one, and every step is compared
        // with the places measured when the dialog opened in cash.
        for (const char* mode : {"card", "mixed", "cash", "mixed", "card"}) {
            SCOPED_TRACE(mode);
            // The object name is the mode plus "Segment", for example "mixedSegment".
            QTest::mouseClick(child<QPushButton>(dialog, (std::string(mode) + "Segment").c_str()), Qt::LeftButton);
            settle();
            EXPECT_EQ(dialog->frameGeometry(), opened);
            EXPECT_EQ(complete->mapToGlobal(QPoint(0, 0)), completeAt);
            EXPECT_EQ(child<QPushButton>(dialog, "checkoutCancel")->mapToGlobal(QPoint(0, 0)), cancelAt);
            EXPECT_TRUE(complete->isVisible());
            saveScreenshot(*dialog, QStringLiteral("checkout-%1-").arg(QString::fromLatin1(mode)) + where);
        }
        // Rejecting closes the dialog without selling, so the cart stays and the next pass opens a
        // fresh dialog with pay().
        dialog->reject();
        settle();
    }
}

}  // namespace
}  // namespace kavro::test
