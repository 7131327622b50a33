// A cart line's quantity typed into its field: a weight for a good sold by weight, whole numbers
// for one counted in pieces, and where the refusal of a change stands on the till.

#include <QLineEdit>

#include "pos_flow_fixture.h"
#include "screen_size.h"
#include "ui/core/formatters/formatters.h"
#include "ui/features/pos/cart_line_widget.h"

namespace kavro::test {
namespace {

class CartQuantityTest : public PosFlowTest {
protected:
    // The cheese sold by weight with its last 0,45 кг, the shift open, the cheese in the cart.
    void openTillWithWeighedCheese() {
        openTill();
        ProductInput input;
        input.name = "Сыр полутвёрдый «Российский молодой» весовой, нарезка на прилавке, за килограмм";
        input.unit = "кг";
        input.price = Money::fromMinor(100000);
        input.cost = Money::fromMinor(60000);
        input.openingStock = 0.45;
        weighedId_ = repository().products().saveProduct(input).id();
        QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
        settle();
        submit(QStringLiteral("весовой"));
    }
    // The display case at 1 489 990,00 ₽ with its 80-letter name, `stock` of it in stock.
    std::int64_t addShowcase(double stock) {
        ProductInput input;
        input.name = "Витрина холодильная для сыров и колбас с выносным агрегатом, длина 2,5 м, нерж.";
        input.price = Money::fromMinor(148999000);
        input.openingStock = stock;
        input.barcode = "4600000000777";
        return repository().products().saveProduct(input).id();
    }
    QLineEdit* quantityOf(std::int64_t productId) {
        for (CartLineWidget* line : till()->findChildren<CartLineWidget*>(QStringLiteral("cartLine"))) {
            if (line->productId() == productId && line->isVisible())
                return line->findChild<QLineEdit*>(QStringLiteral("cartLineQuantity"));
        }
        throw std::logic_error("no such cart line");
    }
    double inCart(std::int64_t productId) {
        for (const CartItem& item : pos().cart()) {
            if (item.product().id() == productId) return item.quantity();
        }
        return 0;
    }
    // Types into the line's field as the cashier does, ending with Enter.
    void typeQuantity(std::int64_t productId, const QString& text) {
        QLineEdit* field = quantityOf(productId);
        field->setFocus();
        typeInto(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    std::int64_t weighedId_ = 0;
};

TEST_F(CartQuantityTest, AWeightIsTypedIntoTheCartLineWithinTheStockLeft) {
    openTillWithWeighedCheese();
    ASSERT_DOUBLE_EQ(inCart(weighedId_), 0.45) << "the last 0,45 кг comes in whole";
    EXPECT_EQ(quantityOf(weighedId_)->text(), QStringLiteral("0,45"));

    // Typed and Enter: the weight, and the focus back where the scanner types.
    typeQuantity(weighedId_, QStringLiteral("0,3"));
    EXPECT_DOUBLE_EQ(inCart(weighedId_), 0.3);
    EXPECT_EQ(quantityOf(weighedId_)->text(), QStringLiteral("0,30"));
    EXPECT_EQ(child<QLabel>(till(), "cartTotal")->text(), QStringLiteral("300,00") + kNbsp + QStringLiteral("₽"));
    EXPECT_EQ(quantityOf(weighedId_)->parentWidget()->findChild<QLabel*>(QStringLiteral("cartLinePrice"))->text(),
              QStringLiteral("1") + kNbsp + QStringLiteral("000,00") + kNbsp + QStringLiteral("₽ × 0,30 кг"));
    EXPECT_EQ(QApplication::focusWidget(), searchField());

    // Above the stock: the cart's message, and the field shows the cart's weight again.
    typeQuantity(weighedId_, QStringLiteral("0,5"));
    EXPECT_DOUBLE_EQ(inCart(weighedId_), 0.3);
    EXPECT_EQ(snackBarText(), QStringLiteral("В наличии только 0,45 кг"));
    EXPECT_EQ(quantityOf(weighedId_)->text(), QStringLiteral("0,30"));

    // Leaving the field sets it as Enter does; a point reads as the comma.
    QLineEdit* field = quantityOf(weighedId_);
    field->setFocus();
    typeInto(field, QStringLiteral("0.125"));
    searchField()->setFocus();
    settle();
    EXPECT_DOUBLE_EQ(inCart(weighedId_), 0.125);

    // The minus takes the line off; a typed 0 does not (see below).
    QTest::mouseClick(quantityOf(weighedId_)->parentWidget()->findChild<QToolButton*>(QStringLiteral("cartLineMinus")),
                      Qt::LeftButton);
    settle();
    EXPECT_TRUE(pos().cart().empty());
}

TEST_F(CartQuantityTest, AGoodCountedInPiecesRefusesAFractionAsTypedAndEnterThereActsOnTheLineAlone) {
    openTillWithWeighedCheese();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    submit(QStringLiteral("4601234567890"));  // milk, 5 шт in stock
    ASSERT_DOUBLE_EQ(inCart(milkId_), 1);
    const QString total = child<QLabel>(till(), "cartTotal")->text();

    // The field keeps every character typed, and the cart refuses what is not a whole number of
    // pieces: "1,5" is never read as 15.
    for (const QString& typed : {QStringLiteral("1,5"), QStringLiteral("2.5"), QStringLiteral("0,5"),
                                 QStringLiteral("2О"), QStringLiteral("два")}) {
        SCOPED_TRACE(typed.toStdString());
        QLineEdit* field = quantityOf(milkId_);
        field->setFocus();
        typeInto(field, typed);
        EXPECT_EQ(field->text(), typed);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_DOUBLE_EQ(inCart(milkId_), 1);
        EXPECT_EQ(snackBarText(), QStringLiteral("Количество в шт — только целое число"));
        EXPECT_EQ(quantityOf(milkId_)->text(), QStringLiteral("1"));
        EXPECT_EQ(child<QLabel>(till(), "cartTotal")->text(), total);
    }

    // A text that names one good waits in the search field: Enter in the quantity neither adds
    // it nor opens the payment.
    typeText(searchField(), QStringLiteral("бородин"));
    typeQuantity(milkId_, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(inCart(milkId_), 3);
    EXPECT_DOUBLE_EQ(inCart(breadId_), 0);
    EXPECT_EQ(till()->findChild<CheckoutDialog*>(), nullptr);
    EXPECT_EQ(pos().cart().size(), 2u);
}

// Typed, a quantity at or below zero is a slip, never a way to take the line off: it is refused,
// and the line keeps its quantity and the receipt its total. The line's minus button takes it off.
TEST_F(CartQuantityTest, ZeroOrLessTypedIntoALineIsRefusedAndTheLineKeepsItsQuantity) {
    openTillWithWeighedCheese();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    submit(QStringLiteral("4601234567890"));  // milk, 5 шт in stock
    typeQuantity(milkId_, QStringLiteral("2"));
    ASSERT_DOUBLE_EQ(inCart(milkId_), 2);
    const QString total = child<QLabel>(till(), "cartTotal")->text();

    const struct {
        std::int64_t productId;
        QString typed;
        double kept;
        QString shown;
    } cases[] = {
        {milkId_, QStringLiteral("-1"), 2, QStringLiteral("2")},
        {milkId_, QStringLiteral("0"), 2, QStringLiteral("2")},
        {milkId_, QStringLiteral("-0"), 2, QStringLiteral("2")},
        {weighedId_, QStringLiteral("-0,5"), 0.45, QStringLiteral("0,45")},
        {weighedId_, QStringLiteral("0,000"), 0.45, QStringLiteral("0,45")},
        {weighedId_, QStringLiteral("-1"), 0.45, QStringLiteral("0,45")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (SnackBar* bar = SnackBar::existing(window_.get())) bar->dismiss();
        typeQuantity(c.productId, c.typed);
        EXPECT_EQ(snackBarText(), QStringLiteral("Количество должно быть больше нуля"));
        ASSERT_EQ(pos().cart().size(), 2u);
        EXPECT_DOUBLE_EQ(inCart(c.productId), c.kept);
        EXPECT_EQ(quantityOf(c.productId)->text(), c.shown);
        EXPECT_EQ(child<QLabel>(till(), "cartTotal")->text(), total);
    }
    saveScreenshot(*window_, QStringLiteral("till-zero-refused"));

    // One less by the minus, down to the line taken off.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(quantityOf(milkId_)->parentWidget()->findChild<QToolButton*>(QStringLiteral("cartLineMinus")),
                          Qt::LeftButton);
        settle();
    }
    EXPECT_DOUBLE_EQ(inCart(milkId_), 0);
    EXPECT_EQ(pos().cart().size(), 1u);
}

// A weight is kept to the gram the field shows, as the sale stores it: typed to a tenth of a gram it
// is the gram, and a field left as it was changes nothing.
TEST_F(CartQuantityTest, AWeightIsTakenAsTypedAndAnUnchangedFieldChangesNothing) {
    openTill();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ProductInput input;
    input.name = "Конфеты «Ромашка» весовые";
    input.unit = "кг";
    input.price = Money::fromMinor(60000);
    input.openingStock = 0.4567;
    const std::int64_t sweets = repository().products().saveProduct(input).id();
    submit(QStringLiteral("Ромашка"));
    ASSERT_DOUBLE_EQ(inCart(sweets), 0.457);
    QLineEdit* field = quantityOf(sweets);
    ASSERT_EQ(field->text(), QStringLiteral("0,457"));

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(inCart(sweets), 0.457) << "Enter on the field's own text";
    EXPECT_EQ(snackBarText(), QString()) << "asks for nothing, so nothing is refused";
    field->setFocus();
    searchField()->setFocus();
    settle();
    EXPECT_DOUBLE_EQ(inCart(sweets), 0.457) << "leaving the field as it was";
    EXPECT_EQ(snackBarText(), QString());

    typeQuantity(sweets, QStringLiteral("0,2"));
    ASSERT_DOUBLE_EQ(inCart(sweets), 0.2);
    typeQuantity(sweets, QStringLiteral("0,4567"));
    EXPECT_DOUBLE_EQ(inCart(sweets), 0.457) << "to the gram the line shows";

    // Text that is no weight is refused, and the line keeps its weight.
    typeQuantity(sweets, QStringLiteral("0,3 кг"));
    EXPECT_DOUBLE_EQ(inCart(sweets), 0.457);
    EXPECT_EQ(snackBarText(), QStringLiteral("Введите количество числом"));
    EXPECT_EQ(quantityOf(sweets)->text(), QStringLiteral("0,457"));
}

// Whatever comes of a quantity typed by hand, Enter or Escape there hands the keyboard back to the
// scanner's field: the next scan adds its good and leaves the quantity as it was. A scan that lands
// in a quantity field all the same is told from typing by its speed and adds its good too.
TEST_F(CartQuantityTest, AScanAfterAQuantityAddsItsGoodAndLeavesTheQuantity) {
    openTillWithWeighedCheese();
    const std::int64_t showcase = addShowcase(3);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    constexpr int byHand = 150;
    constexpr int byScanner = 4;
    // No key: the scan comes while the focus is still in the quantity.
    constexpr Qt::Key noKey = Qt::Key_unknown;
    struct Case {
        const char* name;
        bool cheese;  // else the milk, counted in pieces
        const char* typed;
        Qt::Key key;
        double quantity;
        const char* shown;
        const char* message;
    };
    const Case cases[] = {
        {"weight as it was, Enter", true, "", Qt::Key_Return, 0.45, "0,45", ""},
        {"weight changed, Enter", true, "0,3", Qt::Key_Return, 0.3, "0,30", ""},
        {"weight refused, Enter", true, "0,5", Qt::Key_Return, 0.45, "0,45", "В наличии только 0,45 кг"},
        {"weight typed, Escape", true, "0,3", Qt::Key_Escape, 0.45, "0,45", ""},
        {"eight digits typed by hand are a weight", true, "12345678", Qt::Key_Return, 0.45, "0,45",
         "В наличии только 0,45 кг"},
        {"weight as it was, the scan into the field", true, "", noKey, 0.45, "0,45", ""},
        {"pieces as they were, Enter", false, "", Qt::Key_Return, 1, "1", ""},
        {"pieces changed, Enter", false, "3", Qt::Key_Return, 3, "3", ""},
        {"pieces refused, Enter", false, "9", Qt::Key_Return, 1, "1", "В наличии только 5 шт"},
        {"pieces typed, Escape", false, "2", Qt::Key_Escape, 1, "1", ""},
        {"pieces as they were, the scan into the field", false, "", noKey, 1, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pos().clear();
        submit(QStringLiteral("весовой"));
        submit(QStringLiteral("4601234567890"));
        ASSERT_EQ(pos().cart().size(), 2u);
        if (auto* bar = window_->findChild<SnackBar*>(QStringLiteral("snackBar"))) bar->dismiss();
        const std::int64_t line = c.cheese ? weighedId_ : milkId_;

        QLineEdit* field = quantityOf(line);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        if (*c.typed != '\0') {
            field->selectAll();
            keysFromTheKeyboard(*window_, QString::fromUtf8(c.typed), byHand);
        }
        if (c.key != noKey) {
            keyFromTheKeyboard(*window_, c.key, byHand);
            EXPECT_EQ(QApplication::focusWidget(), searchField());
            EXPECT_EQ(snackBarText(), QString::fromUtf8(c.message));
        }
        keysFromTheKeyboard(*window_, QStringLiteral("4600000000777"), byScanner);
        keyFromTheKeyboard(*window_, Qt::Key_Return, byScanner);

        EXPECT_DOUBLE_EQ(inCart(line), c.quantity);
        EXPECT_EQ(quantityOf(line)->text(), QString::fromUtf8(c.shown));
        EXPECT_DOUBLE_EQ(inCart(showcase), 1) << "the scanned good was not added";
        const double cheese = c.cheese ? c.quantity : 0.45;
        const double milk = c.cheese ? 1 : c.quantity;
        EXPECT_EQ(child<QLabel>(till(), "cartTotal")->text(),
                  moneyText(Money::fromMinor(std::llround(cheese * 100000 + milk * 8900) + 148999000)));
        EXPECT_EQ(QApplication::focusWidget(), searchField());
        EXPECT_TRUE(searchField()->text().isEmpty());
    }
    saveScreenshot(*window_, QStringLiteral("till-after-scan"));
}

// The refusal of a cart change stands over the goods: the receipt's lines, its total and "К оплате"
// stay in view, in the narrow window and on a laptop's screen.
TEST_F(CartQuantityTest, ARefusedCartChangeHidesNothingOfTheReceipt) {
    struct Place {
        const char* name;
        QSize screen;
        QSize window;
    };
    const Place places[] = {{"700", {1400, 840}, {700, 800}}, {"1366", {1366, 768}, {1366, 720}}};
    openTillWithWeighedCheese();
    addShowcase(1);
    submit(QStringLiteral("4600000000777"));
    for (const Place& where : places) {
        SCOPED_TRACE(where.name);
        const ScopedScreenSize screen(where.screen);
        window_->resize(where.window);
        settle();
        const auto refusalStandsClear = [&](const QString& shot) {
            auto* bar = window_->findChild<SnackBar*>(QStringLiteral("snackBar"));
            const QRect message(bar->mapTo(window_.get(), QPoint(0, 0)), bar->size());
            auto* cart = child<QWidget>(till(), "cartPanel");
            const QRect receipt(cart->mapTo(window_.get(), QPoint(0, 0)), cart->size());
            EXPECT_FALSE(message.intersects(receipt))
                << "message " << message.y() << ".." << message.bottom() << " x " << message.x() << ".."
                << message.right() << ", receipt from " << receipt.y() << " x " << receipt.x();
            EXPECT_TRUE(window_->rect().contains(message));
            saveScreenshot(*window_, shot.arg(QLatin1String(where.name)));
            bar->dismiss();
        };
        // One more of the display case than there is.
        QTest::mouseClick(till()->findChildren<QToolButton*>("cartLinePlus").last(), Qt::LeftButton);
        settle();
        ASSERT_EQ(snackBarText(), QStringLiteral("В наличии только 1 шт"));
        refusalStandsClear(QStringLiteral("till-refusal-%1"));
        // Half a display case.
        QLineEdit* field = till()->findChildren<QLineEdit*>("cartLineQuantity").last();
        field->setFocus();
        typeInto(field, QStringLiteral("0,5"));
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        ASSERT_EQ(snackBarText(), QStringLiteral("Количество в шт — только целое число"));
        refusalStandsClear(QStringLiteral("till-fraction-refusal-%1"));
    }
}

}  // namespace
}  // namespace kavro::test
