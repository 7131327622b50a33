// The window and every dialog of the program on a 1366×768 laptop and in the 700×800 window of a
// higher screen, with a shop whose names run to 80 letters and whose sums run to millions: the
// window never grows with its content, and every dialog fits with its buttons in view.

#include <QAbstractButton>
#include <QDialog>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "data/db/sqlite_connection.h"
#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "data/services/printing/form_print_service.h"
#include "data/services/printing/label_print_service.h"
#include "data/services/printing/receipt_service.h"
#include "domain/models/cart_item.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"
#include "screen_size.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/date_picker_dialog.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/period_picker_dialog.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_payment_dialog.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/documents/suppliers_dialog.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/finance/delete_expense_dialog.h"
#include "ui/features/finance/expense_dialog.h"
#include "ui/features/pos/cash_dialog.h"
#include "ui/features/pos/checkout_dialog.h"
#include "ui/features/pos/close_shift_dialog.h"
#include "ui/features/pos/receipt_dialog.h"
#include "ui/features/products/label_print_dialog.h"
#include "ui/features/products/product_dialog.h"
#include "ui/features/products/product_rights.h"
#include "ui/features/reports/report_sections_dialog.h"
#include "ui/features/reports/return_sale_dialog.h"
#include "ui/features/settings/audit_log_dialog.h"
#include "ui/features/settings/costing_method_dialog.h"
#include "ui/features/settings/restore_backup_dialog.h"
#include "ui/features/settings/store_dialog.h"
#include "ui/features/settings/stores_dialog.h"
#include "ui/features/settings/time_picker_dialog.h"
#include "ui/features/settings/warehouses_dialog.h"
#include "ui/features/shell/shell_destination.h"
#include "ui/features/stock/stock_dialogs.h"
#include "ui/features/suppliers/supplier_account_dialog.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/features/suppliers/supplier_payment_dialog.h"
#include "ui/features/taxes/contribution_dialog.h"
#include "ui/features/taxes/patent_dialog.h"
#include "ui/features/taxes/tax_profile_dialog.h"
#include "ui/kavro_app.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/stock_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui/view_models/taxes_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {

namespace {

// Where the program is looked at: the screen, and the window on it.
struct Place {
    const char* name;
    QSize screen;
    QSize window;
};

// A laptop's screen with the window as large as it goes, less the title bar; and the narrow
// window on a screen of 840 pixels, where the till was seen to grow.
const Place kPlaces[] = {{"1366", {1366, 768}, {1366, 720}}, {"700", {1400, 840}, {700, 800}}};

// Names of 80 letters and more, in words as a shop writes them.
const std::string kLongNames[] = {
    "Сыр полутвёрдый «Российский молодой» фасованный в вакуумной упаковке, 45 % жира",
    "Кофе натуральный жареный в зёрнах «Арабика Колумбия Супремо» средней обжарки, 1 кг",
    "Набор посуды эмалированной «Цветущий луг» из шести предметов с крышками и ручками",
};

// Nothing in the window squeezed below its height (a field, a drop-down, a button), and nothing
// that scrolls only up and down wider than where it is shown, its right edge cut off.
void expectNothingSqueezed(QWidget& window) {
    // Only visible controls whose top-level window is this one are checked; controls inside other
    // top-level windows, such as open popups, are skipped.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible() || control->window() != &window) continue;
        // A field's own clear button is the field's business.
        if (control->parentWidget() != nullptr && control->parentWidget()->inherits("QLineEdit")) continue;
        // Only fields, drop-downs and buttons have their height compared with their hint; labels
        // and containers may be shorter.
        if (!control->inherits("QLineEdit") && !control->inherits("QComboBox") &&
            !control->inherits("QAbstractButton")) {
            continue;
        }
        // minimumSizeHint is the height the control needs to draw its text and frame, so anything
        // lower is clipped. The message names the class and objectName of the failing control.
        EXPECT_GE(control->height(), control->minimumSizeHint().height())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
        if (!area->isVisible() || area->widget() == nullptr) continue;
        // An area that can scroll sideways may hold wider content. Only areas with the horizontal
        // bar always off must keep their content within the viewport, or its right edge is lost.
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) continue;
        EXPECT_LE(area->widget()->width(), area->viewport()->width()) << area->objectName().toStdString();
    }
}

// The dialog's buttons in view: inside the dialog, and not in a part that scrolls them away.
void expectButtonsInView(QDialog& dialog) {
    // Counts the buttons that cannot scroll away. At least one must exist, so a dialog whose only
    // buttons sit in a scroll area still fails.
    int fixedButtons = 0;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // isVisibleTo the dialog skips buttons hidden by the dialog's own state, independent of
        // whether the dialog itself is shown yet.
        if (!button->isVisibleTo(&dialog)) continue;
        bool scrolled = false;
        // Walks the parents up to the dialog; findChildren only returns descendants, so the walk
        // always reaches it. Any QScrollArea on the way means the button can scroll out of view.
        for (QWidget* up = button->parentWidget(); up != &dialog; up = up->parentWidget()) {
            if (qobject_cast<QScrollArea*>(up) != nullptr) scrolled = true;
        }
        if (scrolled) continue;
        ++fixedButtons;
        // Maps the button's origin into dialog coordinates, so buttons in nested layouts are
        // measured against the dialog's own rect.
        const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog.rect().contains(at)) << button->text().toStdString();
    }
    EXPECT_GT(fixedButtons, 0);
}

}  // namespace

// The whole program runs through UiTest, logged in with the default PIN, with the shop data built
// afresh by SetUp for each test.
class WindowFitTest : public UiTest {
protected:
    // Builds a shop of long names and large sums: three long-named products at 124950 minor units
    // and a fridge at 249999900. It also adds a supplier with full requisites and a receipt
    // document for the first three products. A customer then pays an advance with the shift open,
    // one of each of the three is sold, and an expense and a backup are added, so every page and
    // dialog has data to lay out.
    void SetUp() override {
        start();
        loginWithPin(defaultPin);
        KavroRepository& repo = repository();
        // The first admin by id is the one who takes the payment, makes the sale and records the
        // expense below.
        adminId_ = repo.database().db().scalar("SELECT id FROM employees WHERE role = 'admin' ORDER BY id").integer();
        // Customers are switched on before the shift opens, so the shell's pages include the
        // customers page.
        repo.customers().setCustomersEnabled(true);
        for (const std::string& name : kLongNames) productIds_.push_back(addProduct(name, 124950, 40));
        productIds_.push_back(
            addProduct("Холодильник двухкамерный встраиваемый с системой No Frost и зоной свежести, "
                       "серебристый металлик",
                       249999900, 3));

        SupplierRequisites::Fields requisites;
        requisites.fullName = "Общество с ограниченной ответственностью «Торговый дом Северная звезда и партнёры»";
        requisites.inn = "7701234567";
        requisites.legalAddress = "г. Москва, ул. Большая Новодмитровская, д. 36, стр. 4, офис 512";
        requisites.bankName = "ПАО «Сбербанк России», Московский банк";
        requisites.paymentDays = 14;
        requisites.creditLimitMoney = Money::fromMinor(500000000);
        supplierId_ = repo.suppliers()
                          .saveSupplier(std::nullopt, "Северная звезда", "Привозит по вторникам", "+7 495 123-45-67",
                                        SupplierRequisites(requisites))
                          .id();
        std::vector<DocumentLineInput> lines;
        // Lines are made for the first three products only, each at 90000 minor units; the fridge
        // gets none.
        for (std::size_t i = 0; i < 3; ++i) lines.push_back({Money::fromMinor(90000), product(productIds_[i]), 25});
        repo.documents().createDocument(lines, "Поставка по счёту № 1458 от понедельника", supplierId_, std::nullopt,
                                        "receipt");
        customerId_ = repo.customers()
                          .saveCustomer(std::nullopt, "Индивидуальный предприниматель Константинопольский Вячеслав",
                                        "+7 916 000-00-00", "", "г. Тверь, ул. Советская, д. 1", 5,
                                        Money::fromMinor(10000000), "")
                          .id();
        // Through the session, which tells the shell (now with the customers page) and the till.
        session().openShift();
        repo.customers().payFromCustomer(Money::fromMinor(300000), customerId_, adminId_, CustomerPaymentKind::advance,
                                         "cash", "");
        std::vector<CartItem> items;
        Money total;
        for (std::size_t i = 0; i < 3; ++i) {
            items.emplace_back(product(productIds_[i]), 1);
            // The total is summed from each item's own total, so the sale's sum agrees with its
            // lines.
            total += items.back().totalMoney();
        }
        sale_ = repo.sales().createSale(total, Money::zero, Money::zero, "", adminId_, items);
        const std::vector<ExpenseCategory> categories = repo.expenses().expenseCategories();
        repo.expenses().addExpense(Money::fromMinor(1500000), categories.front().id(),
                                   "Управляющая компания «Центральный квартал»", "", adminId_,
                                   "Аренда торгового зала за месяц", "bank", sale_.createdAt());
        repo.backups().createBackup();
        // Inventory and reports are loaded and waited on here, so no test starts on a page still
        // loading.
        app().registry().get<InventoryViewModel>().load();
        app().registry().get<ReportsViewModel>().load();
        waitForLoads();
    }

    std::int64_t addProduct(const std::string& name, std::int64_t priceMinor, double stock) {
        ProductInput input;
        input.name = name;
        input.unit = "шт";
        input.price = Money::fromMinor(priceMinor);
        // Cost is half the price in minor units, truncated.
        input.cost = Money::fromMinor(priceMinor / 2);
        input.openingStock = stock;
        return repository().products().saveProduct(input).id();
    }
    Product product(std::int64_t id) {
        // Built from the current row, so each call sees stock as changed by the document and the
        // sale.
        return Product::fromMap(*repository().database().db().queryOne("SELECT * FROM products WHERE id = ?", {id}));
    }
    template <class T>
    T& get() {
        // Returns a reference from the app's registry, the same registry SetUp loads the inventory
        // and reports models from.
        return app().registry().get<T>();
    }
    // Resizes and settles, then asserts the window took exactly that size. A fatal assertion in
    // this void helper only leaves the helper, and the caller carries on.
    void place(const Place& place) {
        window_->resize(place.window);
        settle();
        ASSERT_EQ(window_->size(), place.window);
    }

    // Filled in SetUp.
    std::int64_t adminId_ = 0;
    std::int64_t supplierId_ = 0;
    std::int64_t customerId_ = 0;
    // The three long names come first and the fridge last; the dialog list and the receipt lines
    // use indexes 0 to 2.
    std::vector<std::int64_t> productIds_;
    Sale sale_;
};

// For each place, the till is filled so its lines scroll. Then every page the admin may open is
// visited through its nav button, and the test checks that the window's least size fits the place
// and its actual size is unchanged.
TEST_F(WindowFitTest, EveryPageKeepsTheWindowAtItsSize) {
    const Employee admin = *session().employee();
    PosViewModel& pos = get<PosViewModel>();
    for (const Place& where : kPlaces) {
        ScopedScreenSize screen(where.screen);
        place(where);
        // A full till: the lines no longer fit and scroll.
        for (int round = 0; round < 3; ++round) {
            // Three rounds over four products make twelve adds.
            for (std::int64_t id : productIds_) pos.add(product(id));
        }
        for (const ShellDestination& destination : ShellDestination::forEmployee(admin, true)) {
            const QString code = ShellDestination::code(destination.page);
            SCOPED_TRACE((code + QStringLiteral(" at ") + QLatin1String(where.name)).toStdString());
            // A nav button is found by objectName, nav_ followed by the page's code. A missing one
            // fails that page instead of being skipped.
            auto* nav = window_->findChild<QToolButton*>(QStringLiteral("nav_") + code);
            ASSERT_NE(nav, nullptr);
            nav->click();
            waitForLoads();
            const QSize least = window_->minimumSizeHint();
            EXPECT_LE(least.width(), where.window.width());
            EXPECT_LE(least.height(), where.window.height());
            EXPECT_EQ(window_->size(), where.window);
            expectNothingSqueezed(*window_);
            saveScreenshot(*window_, QStringLiteral("page_%1_%2").arg(code, QLatin1String(where.name)));
        }
        // The cart is emptied and settled, so the next place starts from the same empty till.
        pos.clear();
        settle();
    }
}

TEST_F(WindowFitTest, EveryDialogFitsWithItsButtonsInView) {
    const Employee admin = *session().employee();
    Supplier supplier = *repository().suppliers().supplierById(supplierId_);
    Customer customer = *repository().customers().customerById(customerId_);
    // The first expense listed between 0 and a fixed upper bound, used by the delete dialog.
    const Expense expense = repository().expenses().listExpenses(0, 4102444800).front();
    PosViewModel& pos = get<PosViewModel>();
    // One of each product goes into the cart, so checkout and receipt have lines to show.
    for (std::int64_t id : productIds_) pos.add(product(id));

    using Make = std::function<QDialog*(QWidget*)>;
    // Each maker builds a fresh dialog parented to the widget it is given. The list is built once
    // and reused for every place, and the lambdas capture by reference, so they read the fixture's
    // state each time they run.
    const std::vector<std::pair<const char*, Make>> dialogs = {
        {"checkout", [&](QWidget* p) { return new CheckoutDialog(pos, admin, p); }},
        {"receipt",
         [&](QWidget* p) { return new ReceiptDialog(sale_, pos.saleDetails(sale_.id()), get<ReceiptService>(), p); }},
        {"cash", [&](QWidget* p) { return new CashDialog(pos, admin, p); }},
        {"close_shift", [&](QWidget* p) { return new CloseShiftDialog(session(), p); }},
        {"product_new",
         [&](QWidget* p) {
             return new ProductDialog(get<InventoryViewModel>(), ProductRights::of(admin), std::nullopt, p);
         }},
        {"product_edit",
         [&](QWidget* p) {
             return new ProductDialog(get<InventoryViewModel>(), ProductRights::of(admin), product(productIds_[0]), p);
         }},
        {"labels",
         [&](QWidget* p) {
             return new LabelPrintDialog(get<AdminViewModel>(), get<LabelPrintService>(),
                                         {product(productIds_[0]), product(productIds_[1])}, p);
         }},
        {"document",
         [&](QWidget* p) {
             return new DocumentDialog(get<InventoryViewModel>(), get<SuppliersViewModel>(), repository(), p);
         }},
        {"suppliers_list", [&](QWidget* p) { return new SuppliersDialog(get<SuppliersViewModel>(), true, p); }},
        {"batches",
         [&](QWidget* p) {
             return new BatchesDialog(get<StockViewModel>(), productIds_[0], QString::fromStdString(kLongNames[0]),
                                      "кг", p);
         }},
        {"duplicate_barcode",
         [&](QWidget* p) {
             return new DuplicateBarcodeDialog(get<StockViewModel>(), QString::fromStdString(kLongNames[1]), p);
         }},
        {"supplier_account",
         [&](QWidget* p) {
             return new SupplierAccountDialog(get<SuppliersViewModel>(), session(), get<FormPrintService>(),
                                              repository().settings(), supplier, p);
         }},
        {"supplier_card", [&](QWidget* p) { return new SupplierDialog(get<SuppliersViewModel>(), supplier, p); }},
        {"supplier_new", [&](QWidget* p) { return new SupplierDialog(get<SuppliersViewModel>(), std::nullopt, p); }},
        {"supplier_payment",
         [&](QWidget* p) { return new SupplierPaymentDialog(get<SuppliersViewModel>(), session(), supplier, p); }},
        {"customer_account",
         [&](QWidget* p) { return new CustomerAccountDialog(get<CustomersViewModel>(), session(), customer, p); }},
        {"customer_card", [&](QWidget* p) { return new CustomerDialog(get<CustomersViewModel>(), customer, p); }},
        {"customer_payment",
         [&](QWidget* p) { return new CustomerPaymentDialog(get<CustomersViewModel>(), session(), customer, p); }},
        {"employee_new", [&](QWidget* p) { return new EmployeeDialog(get<AdminViewModel>(), std::nullopt, p); }},
        {"employee_edit", [&](QWidget* p) { return new EmployeeDialog(get<AdminViewModel>(), admin, p); }},
        {"expense", [&](QWidget* p) { return new ExpenseDialog(get<FinanceViewModel>(), adminId_, p); }},
        {"expense_delete", [&](QWidget* p) { return new DeleteExpenseDialog(expense, p); }},
        {"report_sections",
         [&](QWidget* p) { return new ReportSectionsDialog(QStringLiteral("Отправить отчёт за период"), p); }},
        {"return_sale", [&](QWidget* p) { return new ReturnSaleDialog(sale_, p); }},
        {"tax_profile", [&](QWidget* p) { return new TaxProfileDialog(get<TaxesViewModel>(), p); }},
        {"patent", [&](QWidget* p) { return new PatentDialog(get<TaxesViewModel>(), p); }},
        {"contribution", [&](QWidget* p) { return new ContributionDialog(get<TaxesViewModel>(), p); }},
        {"audit_log", [&](QWidget* p) { return new AuditLogDialog(get<BackgroundReads>(), p); }},
        {"restore", [&](QWidget* p) { return new RestoreBackupDialog(get<AdminViewModel>(), p); }},
        {"costing", [&](QWidget* p) { return new CostingMethodDialog(get<AdminViewModel>(), p); }},
        {"stores", [&](QWidget* p) { return new StoresDialog(repository(), get<AdminViewModel>(), p); }},
        {"store", [&](QWidget* p) { return new StoreDialog(repository(), std::nullopt, p); }},
        {"warehouses",
         [&](QWidget* p) { return new WarehousesDialog(repository(), 1, QStringLiteral("Магазин у дома"), p); }},
        {"time_picker", [&](QWidget* p) { return new TimePickerDialog(9, 0, p); }},
        {"date_picker",
         [&](QWidget* p) {
             // These pickers use the real current date, so their range moves with the day the test
             // runs, not with the data made in SetUp.
             return new DatePickerDialog(QDate::currentDate(), QDate(2020, 1, 1), QDate::currentDate(), p);
         }},
        {"period_picker",
         [&](QWidget* p) {
             return new PeriodPickerDialog(QDate::currentDate().addDays(-30), QDate::currentDate(), p);
         }},
        {"confirm",
         [&](QWidget* p) {
             return new ConfirmDialog(QStringLiteral("Архивировать товар?"), QString::fromStdString(kLongNames[2]),
                                      QStringLiteral("Архивировать"), p);
         }},
        {"reason",
         [&](QWidget* p) {
             return new ReasonDialog(QStringLiteral("Отменить документ?"), QString::fromStdString(kLongNames[0]),
                                     QStringLiteral("Причина отмены"), QStringLiteral("Отменить документ"), p);
         }},
    };

    for (const Place& where : kPlaces) {
        ScopedScreenSize screen(where.screen);
        place(where);
        // Read after ScopedScreenSize, so it is the free area of the screen size set for this
        // place.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        for (const auto& [name, make] : dialogs) {
            SCOPED_TRACE(std::string(name) + " at " + where.name);
            QWidget* page = window_.get();
            // Held by QPointer, which becomes null if the dialog is deleted while open.
            QPointer<QDialog> dialog = openDialog(page, make(page));
            waitForLoads();
            ASSERT_TRUE(dialog->isVisible());
            // Within the screen with its title bar, and within the window it was opened over.
            EXPECT_LE(dialog->width(), where.window.width());
            EXPECT_LE(dialog->height(), where.window.height());
            EXPECT_LE(dialog->width(), free.width());
            // The added 40 is the room kept for the title bar: with a free height of 800, a dialog
            // passes only if it is at most 760 tall.
            EXPECT_LE(dialog->height() + 40, free.height());
            // Nothing squeezed below what it needs.
            EXPECT_LE(dialog->minimumSizeHint().width(), dialog->width());
            EXPECT_LE(dialog->minimumSizeHint().height(), dialog->height());
            expectNothingSqueezed(*dialog);
            expectButtonsInView(*dialog);
            // A list of names ends them in an ellipsis rather than scrolling sideways.
            for (const QListView* list : dialog->findChildren<QListView*>()) {
                if (list->isVisible()) {
                    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << list->objectName().toStdString();
                }
            }
            saveScreenshot(*dialog, QStringLiteral("dialog_%1_%2").arg(QLatin1String(name), QLatin1String(where.name)));
            // Rejected and settled before the next maker runs, so only one dialog is over the
            // window at a time.
            dialog->reject();
            settle();
        }
    }
}

// A dialog whose fields grow while it is open (the product's further fields) grows with them up
// to the window and no further: past that its fields scroll, and its buttons stay in view.
TEST_F(WindowFitTest, ADialogGrowsWithItsFieldsUpToTheWindow) {
    const Employee admin = *session().employee();
    for (const Place& where : kPlaces) {
        SCOPED_TRACE(where.name);
        ScopedScreenSize screen(where.screen);
        place(where);
        QPointer<QDialog> dialog =
            openDialog(window_.get(), new ProductDialog(get<InventoryViewModel>(), ProductRights::of(admin),
                                                        product(productIds_[0]), window_.get()));
        settle();
        // Measured after settling, so the starting height comes from a finished layout.
        const int before = dialog->height();
        auto* more = dialog->findChild<QPushButton*>(QStringLiteral("productMoreButton"));
        ASSERT_NE(more, nullptr);
        // productMoreButton reveals the further fields, and the dialog is settled twice before it
        // is measured again.
        more->click();
        settle();
        settle();
        EXPECT_GT(dialog->height(), before);
        EXPECT_LE(dialog->height(), where.window.height());
        // The bottom of the frame, title bar included, must stay within the screen's free area and
        // not only within the window's height.
        EXPECT_LE(dialog->frameGeometry().bottom(), QGuiApplication::primaryScreen()->availableGeometry().bottom());
        auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
        ASSERT_NE(body, nullptr);
        // Grown as far as its fields ask, or to the window with the rest of them scrolling.
        EXPECT_TRUE(body->widget()->height() <= body->viewport()->height() ||
                    dialog->height() >= where.window.height() - 2 * 16);
        expectNothingSqueezed(*dialog);
        expectButtonsInView(*dialog);
        saveScreenshot(*dialog, QStringLiteral("dialog_product_more_%1").arg(QLatin1String(where.name)));
        dialog->reject();
        settle();
    }
}

}  // namespace kavro::test
