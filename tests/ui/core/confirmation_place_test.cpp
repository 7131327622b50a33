// A confirmation stands where it hides no figure: not over an account's rows just recorded, a
// sale's change or the till's goods, on a 1366×768 laptop and in the 700×800 window.

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <functional>

#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/printing/form_print_service.h"
#include "domain/stock/document_line_input.h"
#include "features/pos/pos_flow_fixture.h"
#include "screen_size.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/suppliers/supplier_account_dialog.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro::test {
namespace {

// A name long enough to widen rows and labels, pushing a confirmation toward the figures it must
// not cover.
const std::string kLongName = "Витрина холодильная горизонтальная с гнутым стеклом и подсветкой, длина 2,5 метр";

struct Place {
    const char* name;
    QSize screen;
    QSize window;
};
// A laptop screen with the window nearly filling it, and the narrow 700×800 window on a larger
// screen.
const Place kPlaces[] = {{"1366", {1366, 768}, {1366, 720}}, {"700", {1400, 840}, {700, 800}}};

// The part of the widget's rectangle `rect` that its window shows, cut by every area around it.
QRect shownPart(const QWidget& widget, const QRect& rect, const QWidget& window) {
    // The rectangle in window coordinates, first cut to the widget's own area.
    QRect shown = QRect(widget.mapTo(&window, rect.topLeft()), rect.size()) &
                  QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    // Each ancestor up to the window cuts it again, so a row scrolled out of a list's viewport or
    // a clipped frame counts as not shown.
    for (const QWidget* up = widget.parentWidget(); up != nullptr && up != &window; up = up->parentWidget())
        shown &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
    return shown;
}

// What the shown bar stands over: amounts in labels, the rows of lists and the buttons.
QStringList coveredBy(const SnackBar& bar) {
    // The bar is placed in a window, and it is that window's widgets that are checked.
    const QWidget& window = *bar.parentWidget();
    QStringList covered;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Hidden widgets, the bar and the bar's own children cannot be covered by it.
        if (!widget->isVisibleTo(&window) || widget == &bar || bar.isAncestorOf(widget)) continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        // A figure is a label showing an amount with a ruble sign; other labels do not count.
        const bool figure = label != nullptr && label->text().contains(QStringLiteral("₽"));
        if ((figure || qobject_cast<const QPushButton*>(widget) != nullptr) &&
            shownPart(*widget, widget->rect(), window).intersects(bar.geometry())) {
            // A covered amount is reported by its text, a covered button by its object name.
            covered << (figure ? label->text() : widget->objectName());
        }
        const auto* list = qobject_cast<const QAbstractItemView*>(widget);
        if (list == nullptr || list->model() == nullptr) continue;
        // Each row of a list or table is checked on its own, by its rectangle in the viewport.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (shownPart(*list->viewport(), list->visualRect(index), window).intersects(bar.geometry()))
                covered << QStringLiteral("row ") + QString::number(row);
        }
    }
    return covered;
}

class ConfirmationPlaceTest : public PosFlowTest {
protected:
    // Opens the till and turns customers on, so the customer account dialog and its payment can be
    // used.
    void SetUp() override {
        openTill();
        repository().customers().setCustomersEnabled(true);
        settle();
    }

    // An expensive product with three in stock, named as given, used to make long rows and large
    // figures.
    Product addShowcase(const std::string& name) {
        ProductInput input;
        input.name = name;
        input.unit = "шт";
        input.price = Money::fromMinor(148999000);
        input.openingStock = 3;
        return repository().products().saveProduct(input);
    }

    // The window at that place's size, on a screen of its size.
    void resizeFor(const Place& place) {
        window_->resize(place.window);
        settle();
    }

    // Throws when no bar is visible, so a test stops rather than measuring nothing; a text
    // mismatch is only reported.
    SnackBar& shownBar(QWidget* window, const QString& text) {
        SnackBar* bar = SnackBar::existing(window);
        if (bar == nullptr || !bar->isVisible()) throw std::logic_error("no message shown");
        EXPECT_EQ(bar->text(), text);
        return *bar;
    }
};

TEST_F(ConfirmationPlaceTest, AnOperationRecordedFromAnAccountIsConfirmedOverNoneOfItsRows) {
    const Product showcase = addShowcase(kLongName);
    SupplierRequisites::Fields terms;
    // Payment terms and a receipt document give the supplier's account rows that a confirmation
    // could hide.
    terms.paymentDays = 14;
    const Supplier supplier =
        repository().suppliers().saveSupplier(std::nullopt, kLongName, "", "", SupplierRequisites(terms));
    repository().documents().createDocument({{.cost = Money::fromMinor(174312000), .product = showcase, .quantity = 1}},
                                            "", supplier.id(), std::nullopt, "receipt");
    const Customer customer =
        repository().customers().saveCustomer(std::nullopt, kLongName, "", "", "", 0, Money::zero, "");
    settle();
    auto& registry = app().registry();

    struct Account {
        const char* name;
        std::function<QDialog*()> open;
        const char* operationButton;
        const char* amountField;
        const char* recordButton;
        const char* confirmation;
    };
    const Account accounts[] = {
        {"supplier",
         [&] {
             return new SupplierAccountDialog(registry.get<SuppliersViewModel>(), session(),
                                              registry.get<FormPrintService>(), repository().settings(), supplier,
                                              window_.get());
         },
         "supplierPayButton", "supplierPaymentAmount", "supplierPaymentRecord", "Операция записана"},
        {"customer",
         [&] {
             return new CustomerAccountDialog(registry.get<CustomersViewModel>(), session(), customer, window_.get());
         },
         "customerReceiveButton", "customerPaymentAmount", "customerPaymentRecord", "Записано"},
    };
    // Every place with every account, each time from a freshly opened account dialog.
    for (const Place& place : kPlaces) {
        ScopedScreenSize screen(place.screen);
        resizeFor(place);
        for (const Account& account : accounts) {
            SCOPED_TRACE(std::string(account.name) + " at " + place.name);
            QPointer<QDialog> open = openDialog(window_.get(), account.open());
            settle();
            QTest::mouseClick(child<QPushButton>(open, account.operationButton), Qt::LeftButton);
            settle();
            // The amount field is looked up in whichever modal the operation button opened.
            auto* amount = child<QLineEdit>(QApplication::activeModalWidget(), account.amountField);
            // Only the customer's payment dialog has a kind box; elsewhere the lookup finds
            // nothing and nothing changes.
            if (auto* kind = amount->window()->findChild<QComboBox*>("customerPaymentKind")) kind->setCurrentIndex(1);
            typeInto(amount, QStringLiteral("1 489 990,00"));
            QTest::mouseClick(child<QPushButton>(amount->window(), account.recordButton), Qt::LeftButton);
            settle();
            SnackBar& bar = shownBar(open, QString::fromUtf8(account.confirmation));
            // An empty list means the bar lies over no amount, button or row.
            EXPECT_EQ(coveredBy(bar), QStringList());
            saveScreenshot(*open, QStringLiteral("confirmed-%1-account-%2").arg(account.name, place.name));
            // The dialog is closed before the next account opens its own.
            open->reject();
            settle();
        }
    }
}

TEST_F(ConfirmationPlaceTest, AReceiptKeptAsAFileIsConfirmedOverNeitherTheLinesNorTheChange) {
    addShowcase(kLongName);
    QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
    settle();
    // A kept file is set, so printing the receipt is confirmed with the file's path.
    printing_.keptFile = "/home/kassa/Документы/Товарный чек 2.pdf";
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        ScopedScreenSize screen(place.screen);
        resizeFor(place);
        submit(QStringLiteral("Витрина"));
        CheckoutDialog* checkout = pay();
        // Cash above the price leaves change, whose label must stay in sight under the
        // confirmation.
        typeInto(child<QLineEdit>(checkout, "cashField"), QStringLiteral("1 500 000"));
        QTest::mouseClick(child<QPushButton>(checkout, "completeSaleButton"), Qt::LeftButton);
        settle();
        auto* receipt = child<ReceiptDialog>(till(), "receiptDialog");
        QTest::mouseClick(child<QPushButton>(receipt, "printReceiptButton"), Qt::LeftButton);
        settle();
        SnackBar& bar =
            shownBar(receipt, QStringLiteral("Документ сохранён: ") + QString::fromStdString(*printing_.keptFile));
        EXPECT_EQ(coveredBy(bar), QStringList());
        // The change label is still shown on the receipt dialog with the bar in place.
        EXPECT_TRUE(child<QLabel>(receipt, "receiptChange")->isVisibleTo(receipt));
        saveScreenshot(*receipt, QStringLiteral("confirmed-kept-receipt-%1").arg(place.name));
        QTest::mouseClick(child<QPushButton>(receipt, "receiptDoneButton"), Qt::LeftButton);
        settle();
    }
}

TEST_F(ConfirmationPlaceTest, ClosingTheShiftIsConfirmedOverNoneOfTheGoods) {
    // Twelve goods, each name cut by its last two bytes (one Cyrillic letter in UTF-8) and given a
    // number from 10 to 21, so every name is long and different.
    for (int i = 0; i < 12; ++i) addShowcase(kLongName.substr(0, kLongName.size() - 2) + std::to_string(10 + i));
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        ScopedScreenSize screen(place.screen);
        resizeFor(place);
        // Going through the dashboard and back shows the till page again at this place's size.
        showPage("nav_dashboard");
        showPage("nav_pos");
        QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
        settle();
        QTest::mouseClick(child<QPushButton>(till(), "shiftButton"), Qt::LeftButton);
        settle();
        // After the two clicks the closing dialog is expected as a child of the till.
        auto* close = child<CloseShiftDialog>(till(), "closeShiftDialog");
        typeInto(child<QLineEdit>(close, "countedCashField"), QStringLiteral("0"));
        QTest::mouseClick(child<QPushButton>(close, "confirmCloseShiftButton"), Qt::LeftButton);
        settle();
        SnackBar& bar = shownBar(window_.get(), QStringLiteral("Смена закрыта, расхождений нет"));
        EXPECT_EQ(coveredBy(bar), QStringList());
        // The confirmation must not have changed the window's size.
        EXPECT_EQ(window_->size(), place.window);
        saveScreenshot(*window_, QStringLiteral("confirmed-shift-closed-%1").arg(place.name));
        // Dismissed so the next place starts with no bar shown.
        bar.dismiss();
    }
}

}  // namespace
}  // namespace kavro::test
