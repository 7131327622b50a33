// Enter in the program's dialogs: typed into the field that has the focus when the dialog opens,
// it presses the dialog's main button, in every dialog that has one; in a document's line fields
// it adds the line and posts nothing. Escape closes a dialog at once, but asks first in every
// dialog that records what the user changed in it.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/printing/label_print_service.h"
#include "domain/stock/product_input.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_payment_dialog.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/finance/delete_expense_dialog.h"
#include "ui/features/finance/expense_dialog.h"
#include "ui/features/pos/cash_dialog.h"
#include "ui/features/pos/checkout_dialog.h"
#include "ui/features/pos/close_shift_dialog.h"
#include "ui/features/products/label_print_dialog.h"
#include "ui/features/products/product_dialog.h"
#include "ui/features/products/product_rights.h"
#include "ui/features/reports/report_sections_dialog.h"
#include "ui/features/settings/store_dialog.h"
#include "ui/features/settings/time_picker_dialog.h"
#include "ui/features/settings/warehouses_dialog.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/features/suppliers/supplier_payment_dialog.h"
#include "ui/features/taxes/contribution_dialog.h"
#include "ui/features/taxes/patent_dialog.h"
#include "ui/features/taxes/tax_profile_dialog.h"
#include "ui/kavro_app.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui/view_models/taxes_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Each test starts the app, turns customers on, logs in with the default PIN and opens a shift
// before any dialog is built. It then saves one product with 5 in stock, one supplier and one
// customer, which the dialogs below are built around.
class DialogTypingTest : public UiTest {
protected:
    void SetUp() override {
        start();
        repository().customers().setCustomersEnabled(true);
        loginWithPin(defaultPin);
        session().openShift();
        ProductInput input;
        input.name = "Молоко";
        input.unit = "шт";
        input.price = Money::fromMinor(8900);
        input.openingStock = 5;
        product_ = repository().products().saveProduct(input);
        supplier_ = repository().suppliers().saveSupplier(std::nullopt, "Молочный двор", "", "", {});
        customer_ = repository().customers().saveCustomer(std::nullopt, "Иван", "", "", "", 0, Money::zero, "");
        settle();
    }

    // Shortcut to the view models and services held in the app's registry; it returns a reference
    // to the registered instance, so every row shares the same one.
    template <class T>
    T& get() {
        return app().registry().get<T>();
    }

    Product product_;
    Supplier supplier_;
    Customer customer_;
};

// One dialog in the Enter test: how to build it, where to type, which button's clicks are counted,
// and what must be true before and after the key.
struct Row {
    const char* name;
    // Builds the dialog unshown under the given parent; the test hands it to openDialog, so the
    // focus it opens with is openDialog's choice.
    std::function<QDialog*(QWidget*)> make;
    // The field typed into, or none for the one the dialog opens with the focus in.
    const char* field;
    const char* mainButton;
    // Whether Enter there presses the main button.
    bool presses;
    // What is done first, so that the main button can be pressed at all.
    std::function<void(QDialog&)> prepare = {};
    // The start of the name of a widget that Enter's own action there puts in the dialog.
    QString appears = {};
};

// Chooses the shop's good in a document and types its quantity: the line the document needs.
void chooseGood(QDialog& dialog) {
    // Emits clicked on the first row directly instead of clicking the viewport, and asserts the
    // list has a row, since the document needs a chosen good.
    auto* products = dialog.findChild<QListView*>("documentProducts");
    ASSERT_NE(products, nullptr);
    ASSERT_GT(products->model()->rowCount(), 0);
    emit products->clicked(products->model()->index(0, 0));
    // Set without key events, so no Enter reaches the dialog while preparing.
    dialog.findChild<QLineEdit*>("documentQuantity")->setText("1");
}

// The same, with the line added.
void addLine(QDialog& dialog) {
    chooseGood(dialog);
    // Enter in the quantity field adds the line, as the document quantity row below checks, so the
    // comment row then has a line and its post button can act.
    QTest::keyClick(dialog.findChild<QLineEdit*>("documentQuantity"), Qt::Key_Return);
    settle();
}

// For each row the test opens the dialog and runs prepare. It puts the focus in the named field,
// or leaves it where the dialog opened it. It types "1" and then Return, and counts the main
// button's clicked signals: one when presses is set, none otherwise.
TEST_F(DialogTypingTest, EnterInAFieldPressesTheMainButtonOfEveryDialog) {
    const Employee admin = *session().employee();
    const std::vector<Row> rows = {
        {"supplier", [&](QWidget* p) { return new SupplierDialog(get<SuppliersViewModel>(), std::nullopt, p); },
         nullptr, "supplierSaveButton", true},
        {"supplier payment",
         [&](QWidget* p) { return new SupplierPaymentDialog(get<SuppliersViewModel>(), session(), supplier_, p); },
         nullptr, "supplierPaymentRecord", true},
        {"customer", [&](QWidget* p) { return new CustomerDialog(get<CustomersViewModel>(), std::nullopt, p); },
         nullptr, "customerSaveButton", true},
        {"customer payment",
         [&](QWidget* p) { return new CustomerPaymentDialog(get<CustomersViewModel>(), session(), customer_, p); },
         nullptr, "customerPaymentRecord", true},
        {"expense", [&](QWidget* p) { return new ExpenseDialog(get<FinanceViewModel>(), admin.id(), p); }, nullptr,
         "expenseRecordButton", true},
        {"patent", [&](QWidget* p) { return new PatentDialog(get<TaxesViewModel>(), p); }, nullptr, "patentSave", true},
        {"contribution", [&](QWidget* p) { return new ContributionDialog(get<TaxesViewModel>(), p); }, nullptr,
         "contributionRecord", true},
        {"tax profile", [&](QWidget* p) { return new TaxProfileDialog(get<TaxesViewModel>(), p); }, nullptr,
         "profileSave", true},
        {"new warehouse",
         [&](QWidget* p) { return new WarehousesDialog(repository(), 1, QStringLiteral("Магазин у дома"), p); },
         "warehouseNameField", "addWarehouseButton", true},
        {"store", [&](QWidget* p) { return new StoreDialog(repository(), std::nullopt, p); }, nullptr, "storeSave",
         true},
        {"document comment",
         [&](QWidget* p) {
             return new DocumentDialog(get<InventoryViewModel>(), get<SuppliersViewModel>(), repository(), p);
         },
         "documentComment", "postDocumentButton", true, addLine},
        {"cash", [&](QWidget* p) { return new CashDialog(get<PosViewModel>(), admin, p); }, nullptr, "cashRecordButton",
         true},
        {"close shift", [&](QWidget* p) { return new CloseShiftDialog(session(), p); }, nullptr,
         "confirmCloseShiftButton", true},
        {"product",
         [&](QWidget* p) {
             return new ProductDialog(get<InventoryViewModel>(), ProductRights::of(admin), std::nullopt, p);
         },
         nullptr, "saveProductButton", true},
        {"employee", [&](QWidget* p) { return new EmployeeDialog(get<AdminViewModel>(), std::nullopt, p); }, nullptr,
         "saveEmployeeButton", true},
        {"labels",
         [&](QWidget* p) {
             return new LabelPrintDialog(get<AdminViewModel>(), get<LabelPrintService>(), {product_}, p);
         },
         nullptr, "printLabelsNowButton", true},
        // The line being typed keeps its Enter: it adds the line, the document is not posted.
        {"document quantity",
         [&](QWidget* p) {
             return new DocumentDialog(get<InventoryViewModel>(), get<SuppliersViewModel>(), repository(), p);
         },
         "documentQuantity", "postDocumentButton", false, chooseGood, QStringLiteral("documentLine_")},
        {"document search",
         [&](QWidget* p) {
             return new DocumentDialog(get<InventoryViewModel>(), get<SuppliersViewModel>(), repository(), p);
         },
         "documentProductSearch", "postDocumentButton", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A QPointer, because pressing the main button may close and delete the dialog; the
        // pointer then turns null and the later checks and reject skip it.
        QPointer<QDialog> dialog = openDialog(window_.get(), row.make(window_.get()));
        waitForLoads();
        ASSERT_TRUE(dialog->isVisible());
        QApplication::setActiveWindow(dialog);
        if (row.prepare) row.prepare(*dialog);
        // With no field named, the keys go to whatever widget openDialog gave the focus.
        if (row.field != nullptr) {
            auto* field = dialog->findChild<QWidget*>(QString::fromLatin1(row.field));
            ASSERT_NE(field, nullptr);
            field->setFocus();
        }
        QWidget* typed = dialog->focusWidget();
        ASSERT_NE(typed, nullptr);
        auto* main = dialog->findChild<QPushButton*>(QString::fromLatin1(row.mainButton));
        ASSERT_NE(main, nullptr);
        // The spy is made after prepare, so clicks caused by preparing are not counted.
        QSignalSpy pressed(main, &QPushButton::clicked);
        // A character goes in before Enter, so the field holds typed input when the key arrives,
        // as it would for a user.
        QTest::keyClicks(typed, QStringLiteral("1"));
        QTest::keyClick(typed, Qt::Key_Return);
        settle();
        EXPECT_EQ(pressed.count(), row.presses ? 1 : 0) << "typed into " << typed->objectName().toStdString();
        // Searches every child of the dialog for a name beginning with the prefix; for the
        // quantity row a documentLine_ widget shows that Enter added the line even though the post
        // button was not pressed.
        if (!row.appears.isEmpty()) {
            // A row that expects a widget to appear also expects the dialog to still exist.
            ASSERT_TRUE(dialog);
            bool found = false;
            for (const QWidget* widget : dialog->findChildren<QWidget*>())
                found |= widget->objectName().startsWith(row.appears);
            EXPECT_TRUE(found) << row.appears.toStdString();
        }
        // Skipped when the press already destroyed the dialog.
        if (dialog) {
            dialog->reject();
            settle();
        }
    }
}

// A line added by clicks alone: a good chosen in the list and the add button.
void addLineByClicks(QDialog& dialog) {
    auto* products = dialog.findChild<QListView*>("documentProducts");
    ASSERT_GT(products->model()->rowCount(), 0);
    emit products->clicked(products->model()->index(0, 0));
    QTest::mouseClick(dialog.findChild<QWidget*>("addLineButton"), Qt::LeftButton);
    settle();
    bool added = false;
    for (const QWidget* widget : dialog.findChildren<QWidget*>())
        added |= widget->objectName().startsWith("documentLine_");
    ASSERT_TRUE(added);
}

// A click where the widget is drawn, scrolled into view first as the user scrolls to it.
void click(QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(widget, nullptr) << name;
    // Dialogs with a dialogBody scroll area are scrolled so the widget is on screen; dialogs
    // without one are clicked as they are.
    if (auto* body = dialog.findChild<QScrollArea*>("dialogBody")) body->ensureWidgetVisible(widget);
    settle();
    // A tick box answers on its box and its text, not on the rest of its row.
    const bool tick = qobject_cast<QCheckBox*>(widget) != nullptr;
    // A check box is clicked 8 pixels from its left edge at half its height, where its box is
    // drawn; any other widget is clicked at its centre.
    QTest::mouseClick(widget, Qt::LeftButton, {}, tick ? QPoint(8, widget->height() / 2) : widget->rect().center());
    settle();
}

// Each row's dialog is opened twice. First, Escape with nothing changed must close it. Then, after
// the row's change, a dialog that asks must stay visible with a discardQuestion ConfirmDialog,
// whose confirmAccept is pressed; a dialog that does not ask must close without creating one.
// Either way it must end closed or hidden.
TEST_F(DialogTypingTest, EscapeAsksFirstInEveryDialogThatRecordsWhatTheUserChanged) {
    // Dereferences the session's employee, which SetUp's login guarantees; the dialogs are given
    // this copy.
    const Employee admin = *session().employee();
    struct Change {
        const char* name;
        std::function<QDialog*(QWidget*)> make;
        // What the user changes; none: "1" typed into the field the dialog opens in.
        std::function<void(QDialog&)> change;
        bool asks;
    };
    // Shared by the document lines and document search rows, so both build the same dialog.
    const auto document = [&](QWidget* p) {
        return new DocumentDialog(get<InventoryViewModel>(), get<SuppliersViewModel>(), repository(), p);
    };
    // Shared by two rows: one changes the amount field, the other only picks the cash segment.
    const auto supplierPayment = [&](QWidget* p) {
        return new SupplierPaymentDialog(get<SuppliersViewModel>(), session(), supplier_, p);
    };
    const std::vector<Change> rows = {
        {"supplier",
         [&](QWidget* p) { return new SupplierDialog(get<SuppliersViewModel>(), std::nullopt, p); },
         {},
         true},
        {"supplier payment", supplierPayment, {}, true},
        {"supplier payment in cash", supplierPayment, [](QDialog& d) { click(d, "cashSegment"); }, true},
        {"customer",
         [&](QWidget* p) { return new CustomerDialog(get<CustomersViewModel>(), std::nullopt, p); },
         {},
         true},
        {"customer payment",
         [&](QWidget* p) { return new CustomerPaymentDialog(get<CustomersViewModel>(), session(), customer_, p); },
         {},
         true},
        {"expense", [&](QWidget* p) { return new ExpenseDialog(get<FinanceViewModel>(), admin.id(), p); }, {}, true},
        {"patent", [&](QWidget* p) { return new PatentDialog(get<TaxesViewModel>(), p); }, {}, true},
        {"contribution", [&](QWidget* p) { return new ContributionDialog(get<TaxesViewModel>(), p); }, {}, true},
        {"tax profile", [&](QWidget* p) { return new TaxProfileDialog(get<TaxesViewModel>(), p); },
         [](QDialog& d) { click(d, "psnRegime"); }, true},
        {"store", [&](QWidget* p) { return new StoreDialog(repository(), std::nullopt, p); }, {}, true},
        {"document lines", document, addLineByClicks, true},
        {"cash", [&](QWidget* p) { return new CashDialog(get<PosViewModel>(), admin, p); }, {}, true},
        {"close shift", [&](QWidget* p) { return new CloseShiftDialog(session(), p); }, {}, true},
        {"product",
         [&](QWidget* p) {
             return new ProductDialog(get<InventoryViewModel>(), ProductRights::of(admin), std::nullopt, p);
         },
         {},
         true},
        {"employee rights", [&](QWidget* p) { return new EmployeeDialog(get<AdminViewModel>(), std::nullopt, p); },
         [](QDialog& d) { click(d, "permission_returns"); }, true},
        {"labels",
         [&](QWidget* p) {
             return new LabelPrintDialog(get<AdminViewModel>(), get<LabelPrintService>(), {product_}, p);
         },
         {},
         true},
        // What is searched for is no part of a document; questions close as their answer no.
        {"document search", document, {}, false},
        {"reason",
         [](QWidget* p) {
             return new ReasonDialog(QStringLiteral("Выровнять остаток?"), QStringLiteral("Молоко"),
                                     QStringLiteral("Причина"), QStringLiteral("Выровнять"), p);
         },
         {},
         false},
        {"expense deletion", [](QWidget* p) { return new DeleteExpenseDialog(Expense(), p); }, {}, false},
        {"report sections", [](QWidget* p) { return new ReportSectionsDialog(QStringLiteral("Печать отчёта"), p); },
         [](QDialog& d) { click(d, "allSections"); }, false},
        // Nothing is recorded before the sale, and the cart stays: the till goes back at once.
        {"checkout", [&](QWidget* p) { return new CheckoutDialog(get<PosViewModel>(), admin, p); }, {}, false},
        // A choice for the field that opened it, which keeps its value.
        {"time picker", [](QWidget* p) { return new TimePickerDialog(9, 30, p); }, {}, false},
    };
    // A dialog that does not become active is reported with ADD_FAILURE, which does not stop the
    // test, so the row's remaining checks still run.
    const auto open = [&](const Change& row) {
        QPointer<QDialog> dialog = openDialog(window_.get(), row.make(window_.get()));
        waitForLoads();
        if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "the dialog is not active";
        return dialog;
    };
    // The key goes to the application's focus widget, where a user's Escape would land, not to the
    // dialog object itself.
    const auto escape = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
    };
    for (const Change& row : rows) {
        SCOPED_TRACE(row.name);
        // Unchanged, any dialog closes at once.
        QPointer<QDialog> dialog = open(row);
        ASSERT_TRUE(dialog);
        escape();
        // A dialog still visible here closed only after a question, which must not happen when
        // nothing was changed.
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "closed only after a question";

        dialog = open(row);
        ASSERT_TRUE(dialog);
        // Rows without a change type "1" into the widget the dialog opened with the focus in; the
        // rest click a segment, a tick box or a button, or add a line.
        if (row.change) {
            row.change(*dialog);
        } else {
            ASSERT_NE(dialog->focusWidget(), nullptr);
            QTest::keyClicks(dialog->focusWidget(), QStringLiteral("1"));
        }
        escape();
        // Looked up only while the dialog still exists, so a deleted dialog gives no question.
        auto* question = dialog ? dialog->findChild<ConfirmDialog*>("discardQuestion") : nullptr;
        if (row.asks) {
            ASSERT_TRUE(dialog && dialog->isVisible()) << "closed without a word";
            ASSERT_NE(question, nullptr);
            // Accepting the question discards the change, after which the dialog must close.
            QTest::mouseClick(question->findChild<QPushButton*>("confirmAccept"), Qt::LeftButton);
            settle();
        } else {
            // A dialog that does not ask must not have made a discard question at all.
            EXPECT_EQ(question, nullptr);
        }
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        // Brings the main window back to active before the next row, so each dialog opens over an
        // active window as in its first pass.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
}

}  // namespace
}  // namespace kavro::test
