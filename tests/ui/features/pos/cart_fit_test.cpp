// The till's cart at the sizes where it was seen to go wrong: in the 700×800 window of a 840 px
// screen, and beside the goods at 1000 and 1366 pixels.

#include <QAbstractItemView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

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

// The rectangle of `rect` of the widget, in the window's coordinates.
QRect inWindow(const QWidget& widget, const QRect& rect, const QWidget& window) {
    return QRect(widget.mapTo(&window, rect.topLeft()), rect.size());
}

// The cart lines the cart's view shows, at least in part, that it does not show whole.
QStringList cutLines(QWidget& till) {
    auto* lines = till.findChild<QScrollArea*>(QStringLiteral("cartLines"));
    const QRect view = lines->viewport()->rect();
    QStringList cut;
    for (QWidget* line : till.findChildren<QWidget*>(QStringLiteral("cartLine"))) {
        const QRect shown(line->mapTo(lines->viewport(), QPoint(0, 0)), line->size());
        if (line->isVisible() && shown.intersects(view) && !view.contains(shown)) {
            cut << line->findChild<QLabel*>(QStringLiteral("cartLineName"))->text() +
                       QStringLiteral(" at %1..%2 of 0..%3").arg(shown.top()).arg(shown.bottom()).arg(view.bottom());
        }
    }
    return cut;
}

// On the laptop's screen and in the narrow window, the cart shows its lines whole, the long name
// and the big sum too, however far it is scrolled, and a confirmation given over the goods stands
// over none of their tiles.
TEST_F(CartFitTest, TheCartShowsWholeLinesAndAConfirmationCoversNoGood) {
    openTill();
    ProductInput weighed;
    weighed.name = "Сыр полутвёрдый «Российский молодой» весовой, нарезка на прилавке, за килограмм";
    weighed.unit = "кг";
    weighed.price = Money::fromMinor(100000);
    weighed.openingStock = 12.5;
    const std::int64_t cheese = repository().products().saveProduct(weighed).id();
    ProductInput showcase;
    showcase.name = "Витрина холодильная для сыров и колбас с выносным агрегатом, длина 2,5 м, нерж.";
    showcase.price = Money::fromMinor(148999000);
    showcase.openingStock = 3;
    const std::int64_t big = repository().products().saveProduct(showcase).id();
    std::vector<std::int64_t> more;
    for (int i = 1; i <= 6; ++i) more.push_back(addProduct(kLongName + " № " + std::to_string(i), 124950, 5, ""));
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    // Enter in the empty search lists every good anew, the ones just added too.
    submit(QString());
    ASSERT_EQ(goods().total(), 11);
    const auto product = [&](std::int64_t id) {
        return Product::fromMap(*repository().database().db().queryOne("SELECT * FROM products WHERE id = ?", {id}));
    };
    const auto fillCart = [&](std::size_t extra) {
        pos().clear();
        pos().add(product(cheese));
        pos().setTypedQuantity(cheese, "0,45");
        pos().add(product(milkId_));
        pos().add(product(big));
        for (std::size_t i = 0; i < extra; ++i) pos().add(product(more[i]));
        settle();
    };
    for (const ScreenAndWindow& place : kLaptopAndNarrowWindows) {
        SCOPED_TRACE(place.window.width());
        const ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        fillCart(0);
        EXPECT_EQ(cutLines(*till()), QStringList());
        auto* lines = child<QScrollArea>(till(), "cartLines");
        EXPECT_EQ(lines->verticalScrollBar()->maximum(), 0) << "three lines fit";
        saveScreenshot(*window_, QStringLiteral("till-cart-lines-%1").arg(place.window.width()));

        // More lines than there is room for, the wheel turned down to the last of them.
        fillCart(more.size());
        EXPECT_EQ(cutLines(*till()), QStringList());
        QScrollBar* bar = lines->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        for (int turn = 0; turn < 40 && bar->value() < bar->maximum(); ++turn) {
            turnWheel(lines->viewport());
            settle();
            EXPECT_EQ(cutLines(*till()), QStringList()) << "turn " << turn << ", at " << bar->value();
        }
        EXPECT_EQ(bar->value(), bar->maximum());
        saveScreenshot(*window_, QStringLiteral("till-cart-scrolled-%1").arg(place.window.width()));

        QTest::mouseClick(child<QPushButton>(till(), "cashButton"), Qt::LeftButton);
        settle();
        auto* dialog = window_->findChild<QWidget*>(QStringLiteral("cashDialog"));
        ASSERT_NE(dialog, nullptr);
        child<QWidget>(dialog, "cashOperation")->findChildren<QPushButton*>().last()->click();
        typeInto(child<QLineEdit>(dialog, "cashAmountField"), QStringLiteral("1 489 990"));
        QTest::mouseClick(child<QPushButton>(dialog, "cashRecordButton"), Qt::LeftButton);
        settle();
        SnackBar* message = SnackBar::existing(window_.get());
        ASSERT_TRUE(message != nullptr && message->isVisible());
        ASSERT_EQ(message->text(), QStringLiteral("Внесение записано"));
        auto* grid = child<QAbstractItemView>(till(), "productGrid");
        int shown = 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            const QRect tile = grid->visualRect(index).intersected(grid->viewport()->rect());
            if (tile.isEmpty()) continue;
            ++shown;
            EXPECT_FALSE(inWindow(*grid->viewport(), tile, *window_).intersects(message->geometry()))
                << index.data().toString().toStdString() << " at " << inWindow(*grid->viewport(), tile, *window_).y()
                << ".." << inWindow(*grid->viewport(), tile, *window_).bottom() << " under the message at "
                << message->geometry().y();
            // Every tile shown is shown whole, its price and stock with it.
            EXPECT_EQ(tile, grid->visualRect(index)) << index.data().toString().toStdString();
        }
        EXPECT_GE(shown, 3);
        saveScreenshot(*window_, QStringLiteral("till-confirmation-%1").arg(place.window.width()));
        message->dismiss();
    }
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
