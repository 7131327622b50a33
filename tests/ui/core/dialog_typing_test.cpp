// Enter in the program's dialogs: typed into the field that has the focus when the dialog opens,
// it presses the dialog's main button, in every dialog that has one; in a document's line fields
// it adds the line and posts nothing.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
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
#include "ui/core/widgets/dialog_opener.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_payment_dialog.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/finance/expense_dialog.h"
#include "ui/features/pos/cash_dialog.h"
#include "ui/features/pos/close_shift_dialog.h"
#include "ui/features/products/label_print_dialog.h"
#include "ui/features/products/product_dialog.h"
#include "ui/features/products/product_rights.h"
#include "ui/features/settings/store_dialog.h"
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

    template <class T>
    T& get() {
        return app().registry().get<T>();
    }

    Product product_;
    Supplier supplier_;
    Customer customer_;
};

struct Row {
    const char* name;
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
    auto* products = dialog.findChild<QListView*>("documentProducts");
    ASSERT_NE(products, nullptr);
    ASSERT_GT(products->model()->rowCount(), 0);
    emit products->clicked(products->model()->index(0, 0));
    dialog.findChild<QLineEdit*>("documentQuantity")->setText("1");
}

// The same, with the line added.
void addLine(QDialog& dialog) {
    chooseGood(dialog);
    QTest::keyClick(dialog.findChild<QLineEdit*>("documentQuantity"), Qt::Key_Return);
    settle();
}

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
        QPointer<QDialog> dialog = openDialog(window_.get(), row.make(window_.get()));
        waitForLoads();
        ASSERT_TRUE(dialog->isVisible());
        QApplication::setActiveWindow(dialog);
        if (row.prepare) row.prepare(*dialog);
        if (row.field != nullptr) {
            auto* field = dialog->findChild<QWidget*>(QString::fromLatin1(row.field));
            ASSERT_NE(field, nullptr);
            field->setFocus();
        }
        QWidget* typed = dialog->focusWidget();
        ASSERT_NE(typed, nullptr);
        auto* main = dialog->findChild<QPushButton*>(QString::fromLatin1(row.mainButton));
        ASSERT_NE(main, nullptr);
        QSignalSpy pressed(main, &QPushButton::clicked);
        QTest::keyClicks(typed, QStringLiteral("1"));
        QTest::keyClick(typed, Qt::Key_Return);
        settle();
        EXPECT_EQ(pressed.count(), row.presses ? 1 : 0) << "typed into " << typed->objectName().toStdString();
        if (!row.appears.isEmpty()) {
            ASSERT_TRUE(dialog);
            bool found = false;
            for (const QWidget* widget : dialog->findChildren<QWidget*>())
                found |= widget->objectName().startsWith(row.appears);
            EXPECT_TRUE(found) << row.appears.toStdString();
        }
        if (dialog) {
            dialog->reject();
            settle();
        }
    }
}

}  // namespace
}  // namespace kavro::test
