// The till's cart at the sizes where it was seen to go wrong: in the 700×800 window of a 840 px
// screen, and beside the goods at 1000 and 1366 pixels.

#include <QLabel>
#include <QScrollArea>

#include "pos_flow_fixture.h"
#include "screen_size.h"
#include "ui/features/pos/cart_line_widget.h"

namespace kavro::test {

namespace {

const std::string kLongName = "Сыр полутвёрдый «Российский молодой» фасованный в вакуумной упаковке, 45 % жира";

}  // namespace

class CartFitTest : public PosFlowTest {
protected:
    // A new product of that name at 1 249,50 ₽, put in the cart.
    void sellNew(const std::string& name) {
        pos().add(Product::fromMap(*repository().database().db().queryOne("SELECT * FROM products WHERE id = ?",
                                                                          {addProduct(name, 124950, 5, "")})));
    }
};

TEST_F(CartFitTest, TheWindowKeepsItsHeightAsTheCartFillsAndEmpties) {
    ScopedScreenSize screen(QSize(1400, 840));
    openTill();
    window_->resize(700, 800);
    settle();
    // The cart's own least size: the search index's progress line above comes and goes by itself.
    const QSize least = child<QWidget>(till(), "cartPanel")->minimumSizeHint();
    const int payAt = payButton()->mapTo(window_.get(), QPoint(0, 0)).y();
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        sellNew(kLongName + " № " + std::to_string(i));
        settle();
        settle();
        EXPECT_EQ(window_->size(), QSize(700, 800));
        EXPECT_LE(window_->minimumSizeHint().height(), 800);
        // "К оплате" stays under the cursor: the lines scroll above it.
        EXPECT_EQ(payButton()->mapTo(window_.get(), QPoint(0, 0)).y(), payAt);
    }
    saveScreenshot(*window_, "till_full_cart_700");
    QTest::mouseClick(child<QPushButton>(till(), "clearCartButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(window_->size(), QSize(700, 800));
    EXPECT_EQ(child<QWidget>(till(), "cartPanel")->minimumSizeHint(), least);
}

TEST_F(CartFitTest, ALongNameShowsWholeAboveItsPrice) {
    ScopedScreenSize screen(QSize(1400, 840));
    openTill();
    sellNew(kLongName);
    settle();
    for (const int width : {700, 1000, 1366}) {
        SCOPED_TRACE(width);
        window_->resize(width, 800);
        settle();
        auto* line = child<CartLineWidget>(till(), "cartLine");
        auto* name = child<QLabel>(line, "cartLineName");
        auto* price = child<QLabel>(line, "cartLinePrice");
        EXPECT_EQ(name->text(), QString::fromStdString(kLongName));
        // Every line of the wrapped name has its room, and the price stands below the last one.
        EXPECT_GE(name->height(), name->heightForWidth(name->width()));
        EXPECT_LE(name->geometry().bottom(), price->geometry().top());
        saveScreenshot(*line, QStringLiteral("cart_line_long_name_%1").arg(width));
    }
}

// A print that fails shows its reason in the sale-done dialog; the dialog makes room for it
// where the window allows, and the sale's lines keep their height.
TEST_F(CartFitTest, APrintRefusalInTheSaleDoneDialogLeavesItsLinesTheirRoom) {
    ScopedScreenSize screen(QSize(1400, 840));
    openTill();
    window_->resize(700, 800);
    settle();
    for (int i = 1; i <= 4; ++i) sellNew(kLongName + " № " + std::to_string(i));
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    CheckoutDialog* checkout = pay();
    QTest::mouseClick(child<QPushButton>(checkout, "completeSaleButton"), Qt::LeftButton);
    // Measured once the sale's reloads are in, as a cashier finds it when pressing "Печать".
    settle();
    auto* receipt = child<ReceiptDialog>(till(), "receiptDialog");
    QScrollArea* lines = nullptr;
    for (QWidget* up = child<QWidget>(receipt, "receiptLine"); lines == nullptr; up = up->parentWidget()) {
        lines = qobject_cast<QScrollArea*>(up);
    }
    const int linesHeight = lines->viewport()->height();
    const int dialogHeight = receipt->height();

    printing_.refusal = "Принтер не найден";
    QTest::mouseClick(child<QPushButton>(receipt, "printReceiptButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(messageIn(receipt), "Принтер не найден");
    EXPECT_EQ(lines->viewport()->height(), linesHeight);
    EXPECT_GT(receipt->height(), dialogHeight);
    EXPECT_LE(receipt->height(), 800);
    // The message stands below the buttons' row, covering none of them.
    auto* bar = child<QWidget>(receipt, "snackBar");
    for (const char* name : {"printReceiptButton", "receiptDoneButton"}) {
        QWidget* button = child<QWidget>(receipt, name);
        EXPECT_FALSE(QRect(button->mapTo(receipt, QPoint(0, 0)), button->size()).intersects(bar->geometry())) << name;
    }
    saveScreenshot(*receipt, "receipt_print_refused_700");
}

// The till opened afresh on a wide window (after another page) stands the cart beside the goods,
// as one made at that width does: it was left under them, 350 pixels wide.
TEST_F(CartFitTest, ATillOpenedInAWideWindowStandsTheCartBesideTheGoods) {
    ScopedScreenSize screen(QSize(1366, 768));
    openTill();
    window_->resize(1366, 720);
    settle();
    for (const char* page : {"nav_pos", "nav_dashboard", "nav_pos"}) {
        SCOPED_TRACE(page);
        showPage(page);
        if (std::string(page) != "nav_pos") continue;
        const QRect goods = child<QWidget>(till(), "productPicker")->geometry();
        const QRect cart = child<QWidget>(till(), "cartPanel")->geometry();
        EXPECT_GT(cart.left(), goods.right());
        EXPECT_EQ(cart.top(), goods.top());
    }
    saveScreenshot(*window_, "till_1366");
}

}  // namespace kavro::test
