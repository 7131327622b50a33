// A right click on a row of the goods, the documents, the suppliers or the customers does what the
// row's menu mark does: the row's menu opens at the pointer, within the window; a supplier's or a
// customer's row, which has no menu, opens its account. Clicked in the real window, as the window
// system sends the click.

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <filesystem>

#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/kavro_app.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

const std::string kLongName = "Витрина холодильная горизонтальная с гнутым стеклом и подсветкой, длина 2,5 метр";

class RightClickTest : public UiTest {
protected:
    void SetUp() override {
        start();
        repository().customers().setCustomersEnabled(true);
        ProductInput input;
        input.name = kLongName;
        input.price = Money::fromMinor(148999000);
        input.openingStock = 3;
        const Product showcase = repository().products().saveProduct(input);
        const Supplier supplier =
            repository().suppliers().saveSupplier(std::nullopt, kLongName, "", "", SupplierRequisites());
        repository().documents().createDocument(
            {{.cost = Money::fromMinor(148999000), .product = showcase, .quantity = 1}}, "", supplier.id(),
            std::nullopt, "receipt");
        repository().customers().saveCustomer(std::nullopt, kLongName, "", "", "", 0, Money::zero, "");
        // Written behind the program's back: its lists read them again.
        app().registry().get<InventoryViewModel>().load();
        loginWithPin(defaultPin);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // The list of that name shown on the page, or its other form (the goods' table or cards).
    QAbstractItemView& listOn(const char* navButton, const QStringList& lists) {
        window_->findChild<QToolButton*>(QString::fromLatin1(navButton))->click();
        waitForLoads();
        for (const QString& name : lists) {
            auto* view = window_->findChild<QAbstractItemView*>(name);
            if (view != nullptr && view->isVisible()) return *view;
        }
        throw std::logic_error("no list " + lists.join(' ').toStdString());
    }

    // Presses and lets go the right button over the point of the list's viewport, through the window.
    QPoint rightClick(QAbstractItemView& view, QPoint point) {
        QTest::mouseClick(window_->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          view.viewport()->mapTo(window_.get(), point));
        settle();
        return view.viewport()->mapToGlobal(point);
    }

    // The window with the open menu drawn where it stands, for a person to look at.
    void saveWithMenu(QMenu& menu, const QString& name) {
        QPixmap shot = window_->grab();
        QPainter painter(&shot);
        painter.drawPixmap(menu.geometry().topLeft() - window_->mapToGlobal(QPoint(0, 0)), menu.grab());
        painter.end();
        const auto file = std::filesystem::current_path() / "screenshots" / (name.toStdString() + ".png");
        EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
    }

    QRect windowOnScreen() const { return {window_->mapToGlobal(QPoint(0, 0)), window_->size()}; }
};

TEST_F(RightClickTest, ARightClickOnARowOpensItsMenuAtThePointerWithinTheWindow) {
    struct Case {
        const char* page;
        QStringList lists;
        const char* menu;
    };
    const Case cases[] = {
        {"nav_products", {"productsTable", "productCards"}, "productRowMenu"},
        {"nav_documents", {"documentsList"}, "documentMenu"},
    };
    for (const QSize size : {QSize(1366, 720), QSize(700, 800)}) {
        ScopedScreenSize screen(size.width() > 1000 ? QSize(1366, 768) : QSize(1400, 840));
        window_->resize(size);
        settle();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.page) + " at " + std::to_string(size.width()));
            QAbstractItemView& view = listOn(c.page, c.lists);
            const QRect row = view.visualRect(view.model()->index(0, 0));
            // In the row and at its far end, where the menu would pass the window's edge.
            for (const QPoint point : {row.center(), QPoint(view.viewport()->width() - 4, row.center().y())}) {
                const QPoint at = rightClick(view, point);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr) << "no menu";
                EXPECT_EQ(menu->objectName().toStdString(), c.menu);
                EXPECT_FALSE(menu->actions().isEmpty());
                const QRect placed = menu->geometry();
                EXPECT_TRUE(windowOnScreen().contains(placed));
                // At the pointer: from it, or moved left over it where the window's edge asks.
                EXPECT_EQ(placed.top(), at.y());
                EXPECT_LE(placed.left(), at.x());
                EXPECT_GE(placed.right() + 1, at.x());
                saveWithMenu(*menu, QStringLiteral("right-click-%1-%2").arg(view.objectName()).arg(size.width()));
                menu->close();
                settle();
            }
            // Beside every row, nothing opens.
            rightClick(view, QPoint(view.viewport()->width() / 2, view.viewport()->height() - 4));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }
}

TEST_F(RightClickTest, ARightClickOnASupplierOrACustomerOpensTheirAccount) {
    const std::pair<const char*, QStringList> cases[] = {{"nav_suppliers", {"suppliersList"}},
                                                         {"nav_customers", {"customersList"}}};
    for (const auto& [page, list] : cases) {
        SCOPED_TRACE(page);
        QAbstractItemView& view = listOn(page, list);
        rightClick(view, view.visualRect(view.model()->index(0, 0)).center());
        QWidget* account = QApplication::activeModalWidget();
        ASSERT_NE(account, nullptr) << "no account opened";
        EXPECT_TRUE(account->windowTitle().contains(QString::fromStdString(kLongName)))
            << account->windowTitle().toStdString();
        account->close();
        settle();
    }
}

}  // namespace
}  // namespace kavro::test
