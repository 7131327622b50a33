#include <QTableView>
#include <QToolButton>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/stock/product_input.h"
#include "ui/kavro_app.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

class LookScreensTest : public UiTest {};

// The pages in the one theme with real figures, at the window's two usual sizes: an 80-letter
// name and a price of millions. Look at the screenshots; the window never grows past its size.
TEST_F(LookScreensTest, ThePagesWearOneLookAtBothSizesWithLongNamesAndMillions) {
    start();
    const std::string longName = "Кофе в зёрнах «Эфиопия Иргачефф» обжарка средняя, упаковка с клапаном, 1 кг, Россия";
    ProductInput input;
    input.name = longName;
    input.category = "Кофе";
    input.price = Money::fromMinor(123456789);
    input.cost = Money::fromMinor(98765432);
    input.openingStock = 1250;
    input.minStock = 2000;
    repository().products().saveProduct(input);
    input.name = "Чай";
    input.unit = "кг";
    input.price = Money::fromMinor(124950);
    input.openingStock = 2.5;
    repository().products().saveProduct(input);
    repository().suppliers().saveSupplier(std::nullopt, longName, "", "");
    start();
    loginWithPin(defaultPin);
    waitForLoads();
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        app().resize(size);
        settle();
        for (const char* page : {"dashboard", "products", "documents", "suppliers", "stock", "settings"}) {
            SCOPED_TRACE(page);
            auto* nav = home()->findChild<QToolButton*>(QStringLiteral("nav_") + page);
            ASSERT_NE(nav, nullptr);
            nav->click();
            waitForLoads();
            // A page laid out for the new width settles in a second pass.
            settle();
            EXPECT_EQ(app().size(), size) << "the window keeps its size";
            if (auto* table = home()->findChild<QTableView*>("productsTable"); table && table->isVisible()) {
                // Every figure of the table whole: the price of millions and the stock of thousands.
                EXPECT_GE(table->width(), size.width() / 2) << "the table fills the page";
                for (int column = 0; column < table->model()->columnCount(); ++column) {
                    const QString text = table->model()->index(0, column).data().toString();
                    if (!text.contains(QChar(0x00A0))) continue;
                    EXPECT_GE(table->columnWidth(column), table->fontMetrics().horizontalAdvance(text) + 12)
                        << text.toStdString();
                }
            }
            saveScreenshot(app(), QStringLiteral("look-%1-%2x%3").arg(page).arg(size.width()).arg(size.height()));
        }
    }
}

}  // namespace
}  // namespace kavro::test
