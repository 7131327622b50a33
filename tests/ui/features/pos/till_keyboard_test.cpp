// The till and its dialogs tried with a keyboard, a mouse and a scanner (a scanner types its
// digits wherever the focus is and ends with Enter).

#include <QScrollArea>

#include "data/repositories/products/products_repository.h"
#include "features/pos/pos_flow_fixture.h"
#include "ui/features/products/product_dialog.h"

namespace kavro::test {
namespace {

// The barcode scanned throughout; the tests expect each scan of it to add one to the cart line
// named "Молоко 3,2%".
const QString kMilk = QStringLiteral("4601234567890");

// Adds scanner-like input to the POS flow fixture: keys go to whatever has the focus, cart
// quantities are read by line name, and dialogs are found by object name under the main window.
class TillKeyboardTest : public PosFlowTest {
protected:
    // A scan lands in whatever has the focus, as a real scanner's keys would.
    void scanIntoFocus(const QString& code) {
        // The window is made active first so that the focus widget read next is the one a real
        // scanner would type into; with no active window there may be no focus widget at all.
        backToTheWindow();
        QWidget* focused = QApplication::focusWidget();
        // An ASSERT in a void helper ends only this helper, not the calling test.
        ASSERT_NE(focused, nullptr) << "nothing has the focus";
        typeText(focused, code);
        // The focus is read again for Enter rather than reusing focused, so Enter goes wherever
        // the typing left the focus, as a scanner's Enter would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    }
    // Offscreen, the window takes its activation back from a closed dialog only when asked; it
    // then gives the focus to the widget that was to have it.
    void backToTheWindow() {
        // Returns without activating while a modal dialog is up, so a scan lands in the dialog and
        // not behind it; an already active window needs nothing.
        if (QApplication::activeModalWidget() != nullptr || QApplication::activeWindow() == window_.get()) return;
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    // Looks up the first cart line with this exact name; an absent line reads as 0, so a removed
    // line and one never added look the same.
    double inCart(const std::string& name) {
        for (const auto& [line, quantity] : cart()) {
            if (line == name) return quantity;
        }
        return 0;
    }
    // Returns null when no child has the name; a dialog that still exists but is hidden is still
    // found, which is why callers also check visibility.
    QWidget* openDialogOf(const char* name) { return window_->findChild<QWidget*>(QString::fromLatin1(name)); }
};

// For each till action in turn: milk is added, the action runs, then a scan must end with the
// focus in the search field, add exactly one milk and open neither the cash nor the close-shift
// dialog.
TEST_F(TillKeyboardTest, AfterEveryTillActionTheNextScanAddsGoods) {
    openTill();
    struct Case {
        const char* action;
        std::function<void()> act;
    };
    // The cases run in this order on one till and share its state: the first opens the shift and
    // the rest run with it open, which the final check after the loop confirms.
    const std::vector<Case> cases = {
        {"open the shift", [&] { QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton); }},
        {"cash dialog cancelled",
         [&] {
             QTest::mouseClick(child<QPushButton>(till(), "cashButton"), Qt::LeftButton);
             settle();
             QTest::mouseClick(child<QPushButton>(openDialogOf("cashDialog"), "cashCancel"), Qt::LeftButton);
         }},
        {"cash deposited",
         [&] {
             QTest::mouseClick(child<QPushButton>(till(), "cashButton"), Qt::LeftButton);
             settle();
             QWidget* dialog = openDialogOf("cashDialog");
             // Chooses the operation by position, the group's last button, so reordering the
             // operation buttons changes what this case records.
             child<QWidget>(dialog, "cashOperation")->findChildren<QPushButton*>().last()->click();
             typeInto(child<QLineEdit>(dialog, "cashAmountField"), QStringLiteral("100"));
             QTest::mouseClick(child<QPushButton>(dialog, "cashRecordButton"), Qt::LeftButton);
         }},
        {"plus",
         [&] { QTest::mouseClick(till()->findChildren<QToolButton*>("cartLinePlus").first(), Qt::LeftButton); }},
        {"minus",
         [&] { QTest::mouseClick(till()->findChildren<QToolButton*>("cartLineMinus").first(), Qt::LeftButton); }},
        {"minus on the last line",
         [&] {
             // The cart is emptied and one milk added so that minus acts on the only line in the
             // cart.
             pos().clear();
             submit(kMilk);
             settle();
             QTest::mouseClick(till()->findChildren<QToolButton*>("cartLineMinus").first(), Qt::LeftButton);
         }},
        {"clear", [&] { QTest::mouseClick(child<QPushButton>(till(), "clearCartButton"), Qt::LeftButton); }},
        {"close shift cancelled",
         [&] {
             QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
             settle();
             QTest::mouseClick(child<QPushButton>(openDialogOf("closeShiftDialog"), "closeShiftCancel"),
                               Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Each case starts from a milk line, so plus, minus and clear always have a line to act
        // on.
        submit(kMilk);
        c.act();
        settle();
        // The baseline is read after the action, so what the action did to the cart is already
        // counted; for example, if plus left 2 milk, the scan must leave 3.
        const double before = inCart("Молоко 3,2%");
        scanIntoFocus(kMilk);
        EXPECT_EQ(searchField(), QApplication::focusWidget());
        EXPECT_EQ(inCart("Молоко 3,2%"), before + 1);
        // A closed dialog object can still exist, so only a visible one counts as opened by the
        // scan.
        for (const char* dialog : {"cashDialog", "closeShiftDialog"}) {
            QWidget* open = openDialogOf(dialog);
            EXPECT_FALSE(open != nullptr && open->isVisible()) << dialog << " opened by the scan";
        }
        // Emptying the cart keeps one case's quantities from leaking into the next.
        pos().clear();
        settle();
    }
    // No case, the cancelled close among them, may have closed the shift.
    EXPECT_TRUE(session().shiftOpen());
}

// An unknown code stays in the search field, fully selected, so the next scan's characters replace
// it instead of being appended to it.
TEST_F(TillKeyboardTest, AnUnknownCodeIsSelectedSoTheNextScanReplacesIt) {
    openTill();
    scanIntoFocus(QStringLiteral("12345678901234"));
    EXPECT_EQ(snackBarText(), QStringLiteral("Товар не найден"));
    EXPECT_EQ(searchField()->selectedText(), QStringLiteral("12345678901234"));
    scanIntoFocus(kMilk);
    // Exactly 1 shows that the leftover unknown digits did not join the second code, and the empty
    // field that the successful scan cleared them.
    EXPECT_EQ(inCart("Молоко 3,2%"), 1);
    EXPECT_TRUE(searchField()->text().isEmpty());
}

// Each dialog must open with the focus in its first field and take Enter as its main button; the
// shift is opened first because both the cash and close-shift dialogs are used.
TEST_F(TillKeyboardTest, DialogsOpenAtTheirFirstFieldAndEnterPressesTheirMainButton) {
    openTill();
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();

    // The cash dialog: the amount typed at once, Enter records it.
    QTest::mouseClick(child<QPushButton>(till(), "cashButton"), Qt::LeftButton);
    settle();
    QWidget* cash = openDialogOf("cashDialog");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(cash, "cashAmountField"));
    // Read in minor units, so typing 250 must add 250 × 100 = 25000 below.
    const std::int64_t onHand = pos().cash().at("onHand").minor();
    child<QWidget>(cash, "cashOperation")->findChildren<QPushButton*>().last()->click();
    // The comment is filled and Enter pressed while the amount is empty, so Enter from a later
    // field reaches the main button and the refusal keeps the dialog open.
    child<QLineEdit>(cash, "cashCommentField")->setFocus();
    typeText(QApplication::focusWidget(), QStringLiteral("размен"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(cash->isVisible()) << "no amount: refused, the dialog stays";
    typeInto(child<QLineEdit>(cash, "cashAmountField"), QStringLiteral("250"));
    QTest::keyClick(child<QLineEdit>(cash, "cashAmountField"), Qt::Key_Return);
    settle();
    // Unlike the cancel case in the first test, a recorded operation must leave no dialog object
    // at all.
    EXPECT_EQ(openDialogOf("cashDialog"), nullptr);
    EXPECT_EQ(pos().cash().at("onHand").minor(), onHand + 25000);

    // The close of the shift: the count typed at once.
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    QWidget* close = openDialogOf("closeShiftDialog");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(close, "countedCashField"));
    // The counted cash goes straight into the field focused on opening; Enter there closes the
    // shift.
    typeText(QApplication::focusWidget(), QStringLiteral("250"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(session().shiftOpen());

    // The product dialog: "Кефир" typed as it opens, Enter saves it.
    showPage("nav_products");
    QTest::mouseClick(child<QPushButton>(window_.get(), "newProductButton"), Qt::LeftButton);
    settle();
    auto* product = window_->findChild<ProductDialog*>();
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(product, "productNameField"));
    // The name goes into the field focused on opening; the price is then typed with a comma as the
    // decimal mark and Enter pressed from the price field.
    typeText(QApplication::focusWidget(), QStringLiteral("Кефир"));
    child<QLineEdit>(product, "productPriceField")->setFocus();
    typeText(QApplication::focusWidget(), QStringLiteral("79,90"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(window_->findChild<ProductDialog*>(), nullptr);
    bool saved = false;
    // Short-circuit OR over every listed product: true once any product is named "Кефир".
    for (const Product& p : repository().products().listProducts()) saved = saved || p.name() == "Кефир";
    EXPECT_TRUE(saved);

    // A new employee: the name typed at once, Enter in the PIN field saves.
    showPage("nav_employees");
    QTest::mouseClick(child<QPushButton>(window_.get(), "addEmployeeButton"), Qt::LeftButton);
    settle();
    QWidget* employee = openDialogOf("employeeDialog");
    ASSERT_NE(employee, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(employee, "employeeNameField"));
    typeText(QApplication::focusWidget(), QStringLiteral("Ольга"));
    child<QLineEdit>(employee, "employeePinField")->setFocus();
    // The PIN field is a later field, so Enter from it must still save and close the dialog.
    typeText(QApplication::focusWidget(), QStringLiteral("4821"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(openDialogOf("employeeDialog"), nullptr);
}

// A way to pay chosen with the mouse leaves Enter to complete the sale, not to choose it again.
TEST_F(TillKeyboardTest, AfterAWayToPayIsClickedEnterCompletesTheSale) {
    openTill();
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    // Each way to pay is clicked in turn, cash last; every round sells one milk and closes its
    // receipt so the next round starts from a new checkout.
    for (const char* segment : {"cardSegment", "mixedSegment", "cashSegment"}) {
        SCOPED_TRACE(segment);
        submit(kMilk);
        const std::int64_t before = salesCount();
        CheckoutDialog* dialog = pay();
        auto* chosen = child<QPushButton>(dialog, segment);
        QTest::mouseClick(chosen, Qt::LeftButton);
        settle();
        // The click must have checked the segment, so the Enter that follows tests completing the
        // sale and not choosing the way again.
        ASSERT_TRUE(chosen->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(salesCount(), before + 1);
        // A receipt dialog is how the test knows the sale finished; its done button is pressed to
        // return to the till.
        auto* receipt = till()->findChild<ReceiptDialog*>(QStringLiteral("receiptDialog"));
        ASSERT_NE(receipt, nullptr) << "the sale was not completed";
        QTest::mouseClick(child<QPushButton>(receipt, "receiptDoneButton"), Qt::LeftButton);
        settle();
    }
}

// A name typed with markup shows as typed wherever the till and its dialogs show it.
TEST_F(TillKeyboardTest, ANameWithMarkupShowsAsTyped) {
    openTill();
    // The name holds markup, a heading and a link, so a label that rendered rich text would show
    // something other than what was typed.
    addProduct("<h1>Кефир</h1><a href=\"https://example.org\">акция</a>", 7990, 3, "4600000000042");
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    submit(QStringLiteral("4600000000042"));
    submit(QStringLiteral("4600000000042"));
    // Two scans of one code make one line, not two.
    ASSERT_EQ(cart().size(), 1u);
    int shown = 0;
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        // label->text() returns the raw text whatever the format, so the filter finds every label
        // carrying the name; each must then be plain text.
        if (!label->text().contains(QStringLiteral("<h1>"))) continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    // At least one label must match, or the loop above would check nothing.
    EXPECT_GT(shown, 0);
}

// With the window 700 × 800, every cart line widget must lie wholly inside the visible part of the
// cart's scroll area, with none cut off.
TEST_F(TillKeyboardTest, AtSevenHundredPixelsTheCartShowsThreeLines) {
    openTill();
    submit(kMilk);
    submit(QStringLiteral("бородин"));
    submit(QStringLiteral("Сыр"));
    // The size check shows that the barcode and the two name fragments each added a distinct line.
    ASSERT_EQ(cart().size(), 3u);
    window_->resize(700, 800);
    settle();
    auto* lines = child<QScrollArea>(till(), "cartLines");
    for (QWidget* line : till()->findChildren<QWidget*>(QStringLiteral("cartLine"))) {
        // The line's top-left is mapped into viewport coordinates and combined with its size, so
        // the test compares both rectangles in the same coordinates.
        const QRect shown = QRect(line->mapTo(lines->viewport(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(lines->viewport()->rect().contains(shown))
            << "line at " << shown.y() << ".." << shown.bottom() << " of " << lines->viewport()->height();
    }
    saveScreenshot(*window_, QStringLiteral("till-700x800"));
}

// For every page in the side bar the window is widened, the page shown, then narrowed to 700; its
// width must really become 700, so no page holds the window wider.
TEST_F(TillKeyboardTest, OneResizeTakesTheWindowFromWideToNarrowOnEveryPage) {
    openTill();
    submit(kMilk);
    for (const char* page :
         {"nav_pos", "nav_dashboard", "nav_products", "nav_documents", "nav_stock", "nav_suppliers", "nav_customers",
          "nav_finance", "nav_reports", "nav_taxes", "nav_employees", "nav_settings"}) {
        SCOPED_TRACE(page);
        // Names with no side-bar button in this window are skipped.
        if (window_->findChild<QToolButton*>(QString::fromLatin1(page)) == nullptr) continue;
        // The width is reset to 1400 before each page is shown, so every page makes the same
        // wide-to-narrow step on its own.
        window_->resize(1400, 800);
        settle();
        showPage(page);
        window_->resize(700, 800);
        settle();
        EXPECT_EQ(window_->width(), 700);
    }
}

}  // namespace
}  // namespace kavro::test
