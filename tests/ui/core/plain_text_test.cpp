/*
 * Checks that outside text which may hold HTML is shown as typed. The first test builds each
 * shared widget that shows text from markup, and requires every QLabel holding it to use
 * Qt::PlainText. The second stores goods, a supplier and a customer named with markup, restarts,
 * logs in and visits every navigation page. On each page it checks labels, widget tooltips and the
 * tooltips in the first twenty rows of item views.
 */
#include <QAbstractItemView>
#include <QLabel>
#include <QList>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/stock/product_input.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/round_badge.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// What a server's error page or a typed name may hold.
const QString kMarkup = QStringLiteral("<h1 style=\"color:red\">Ошибка</h1><a href=\"https://example.org\">ссылка</a>");

// Every label of the widget that shows the markup shows it as typed, never rendered.
void expectPlain(QWidget& widget) {
    // shown counts the labels that hold the markup; the final check fails if there are none, so a
    // widget that lost or changed the text cannot pass with nothing checked.
    int shown = 0;
    QList<QLabel*> labels = widget.findChildren<QLabel*>();
    // findChildren does not include the widget itself, so a bare label is added by hand.
    if (auto* self = qobject_cast<QLabel*>(&widget)) labels.push_back(self);
    for (QLabel* label : labels) {
        // The raw "<h1" survives only in labels that kept the text as typed; the others are
        // skipped.
        if (!label->text().contains(QStringLiteral("<h1"))) continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_GT(shown, 0);
}

TEST(PlainTextTest, LabelsAndMessagesShowOutsideTextAsTyped) {
    QtApplicationScope qt;
    struct Case {
        const char* widget;
        std::function<QWidget*(QWidget& window)> make;
    };
    const std::vector<Case> cases = {
        {"snack bar",
         [](QWidget& window) -> QWidget* {
             // The snack bar case returns the window, since showError places the bar there.
             showError(&window, FormatException(kMarkup.toStdString()));
             return &window;
         }},
        {"text label", [](QWidget&) -> QWidget* { return textLabel(kMarkup, QStringLiteral("name"), 1.2, true); }},
        {"hint label", [](QWidget&) -> QWidget* { return hintLabel(kMarkup); }},
        {"heading", [](QWidget&) -> QWidget* { return new HeadingLabel(kMarkup, 1.3); }},
        {"badge", [](QWidget&) -> QWidget* { return new RoundBadge(kMarkup, Qt::black, Qt::white); }},
        {"page header", [](QWidget&) -> QWidget* { return new PageHeader(kMarkup, kMarkup, {}); }},
        {"list row", [](QWidget&) -> QWidget* { return new ListRow(nullptr, QStringLiteral("Чек"), {}, kMarkup); }},
        {"card note",
         [](QWidget&) -> QWidget* {
             auto* card = new TitledCard(kMarkup);
             card->addNote(kMarkup);
             return card;
         }},
        {"question",
         [](QWidget& window) -> QWidget* {
             // The dialog is parented to the window and is deleted with it.
             return new ConfirmDialog(kMarkup, kMarkup, QStringLiteral("Да"), &window);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QWidget* made = c.make(window);
        // Only parentless widgets are taken over and freed at the end of each pass; the bar and
        // the dialog belong to the window.
        std::unique_ptr<QWidget> owned(made->parent() == nullptr && made != &window ? made : nullptr);
        expectPlain(*made);
    }
}

// A stored name that, read as markup, would load a file the size of the disk.
const QString kHostileName = QStringLiteral("<b>Жирный</b><img src=\"file:///dev/zero\">");

// UiTest supplies start, loginWithPin, repository, home and waitForLoads.
class PlainTextOnScreensTest : public UiTest {};

// Every page of the program, filled with goods, partners and sales named with markup: each label
// that shows the name shows it as plain text, and each tooltip that names it shows it as typed.
TEST_F(PlainTextOnScreensTest, EveryPageShowsAHostileNameAsTyped) {
    start();
    const std::string name = kHostileName.toStdString();
    ProductInput input;
    input.name = name;
    // The markup name goes into the category too, so pages that list categories also show it.
    input.category = name;
    input.price = Money::fromMinor(10000);
    input.openingStock = 1;
    input.minStock = 5;
    repository().products().saveProduct(input);
    repository().suppliers().saveSupplier(std::nullopt, name, name, "");
    // Turns on the customers setting; it is stored before the customer is saved.
    repository().settings().saveSettings({{"customers_enabled", "1"}});
    repository().customers().saveCustomer(std::nullopt, name, "", "", "", 0, Money::zero, name);
    // Starts again after the writes, so the program comes up with the stored records and the
    // setting already in place.
    start();
    loginWithPin(defaultPin);
    waitForLoads();

    const QStringList pages = {"dashboard", "pos",     "products", "documents", "stock",     "suppliers",
                               "customers", "finance", "reports",  "taxes",     "employees", "settings"};
    int named = 0;
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        // Each page is reached through its navigation button, named "nav_" plus the page; the
        // assert stops the test if a button is missing.
        auto* nav = home()->findChild<QToolButton*>("nav_" + page);
        ASSERT_NE(nav, nullptr);
        nav->click();
        waitForLoads();
        for (QLabel* label : home()->findChildren<QLabel*>()) {
            if (!label->text().contains(QStringLiteral("Жирный"))) continue;
            ++named;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
        for (QWidget* widget : home()->findChildren<QWidget*>()) {
            if (!widget->toolTip().contains(QStringLiteral("Жирный"))) continue;
            ++named;
            // shownToolTip gives the tooltip as it would be displayed, and finding the whole
            // markup name in it means the tags were not rendered.
            EXPECT_TRUE(shownToolTip(widget->toolTip()).contains(kHostileName)) << widget->toolTip().toStdString();
        }
        for (QAbstractItemView* view : home()->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* model = view->model();
            if (model == nullptr) continue;
            // Only the first 20 rows of each model are checked, over all of their columns.
            for (int row = 0; row < std::min(model->rowCount(), 20); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QString tip = model->index(row, column).data(Qt::ToolTipRole).toString();
                    if (!tip.contains(QStringLiteral("Жирный"))) continue;
                    ++named;
                    EXPECT_TRUE(shownToolTip(tip).contains(kHostileName)) << tip.toStdString();
                }
            }
        }
    }
    // The till grid, the goods cards and table at least.
    EXPECT_GE(named, 3) << "the name was shown at all";
}

}  // namespace
}  // namespace kavro::test
