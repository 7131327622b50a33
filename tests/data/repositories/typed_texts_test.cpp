// A NUL inside a typed text is refused wherever the text is stored: the file and the screens
// would otherwise keep only what comes before it ("Нуль\0внутри" was stored as "Нуль").

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/expenses/expenses_repository.h"
#include "data/repositories/integrity/stock_integrity_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/repositories/tax/tax_service.h"
#include "data/repositories/till_fixture.h"
#include "domain/models/supplier_requisites.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"

namespace kavro {
namespace {

using test::rub;

const std::string kNul = std::string("Нуль") + '\0' + "внутри";

class TypedTextsTest : public test::TillFixture {
protected:
    void SetUp() override {
        TillFixture::SetUp();
        supplierId = repo().suppliers().saveSupplier(std::nullopt, "ООО «Зерно»", "", "").id();
        customerId = repo().customers().saveCustomer(std::nullopt, "Иван", "", "", "", 0, Money::zero, "").id();
        writeoffId =
            repo().documents().createDocument({{.cost = Money::zero, .product = product(teaId), .quantity = 1}}, "",
                                              std::nullopt, std::nullopt, "writeoff");
        expenseId =
            repo().expenses().addExpense(rub(10), count("SELECT id FROM expense_categories WHERE code = 'rent'"), "",
                                         "", cashierId, "", "bank", kNow);
        db().execute("UPDATE products SET stock = stock + 1 WHERE id = ?", {coffeeId});  // a discrepancy
    }

    // Every table a typed text could land in, to show that a refusal wrote nothing.
    std::vector<std::int64_t> footprint() {
        std::vector<std::int64_t> out;
        for (const char* table : {"products", "suppliers", "supplier_payments", "customers", "customer_payments",
                                  "documents", "sales", "cash_movements", "stores", "warehouses", "employees",
                                  "expenses", "stock_movements", "patents", "tax_payments", "audit_log"}) {
            out.push_back(count(std::string("SELECT COUNT(*) FROM ") + table));
        }
        out.push_back(count("SELECT COUNT(*) FROM documents WHERE status = 'cancelled'"));
        return out;
    }

    std::int64_t supplierId = 0;
    std::int64_t customerId = 0;
    std::int64_t writeoffId = 0;
    std::int64_t expenseId = 0;
};

TEST_F(TypedTextsTest, ANulInsideAStoredTextIsRefusedAndNothingIsWritten) {
    const struct {
        const char* field;
        std::function<void()> save;
    } cases[] = {
        {"Название",
         [&] {
             ProductInput input;
             input.name = kNul;
             repo().products().saveProduct(input);
         }},
        {"Производитель",
         [&] {
             ProductInput input;
             input.name = "Сахар";
             input.manufacturer = kNul;
             repo().products().saveProduct(input);
         }},
        {"Поставщик", [&] { repo().suppliers().saveSupplier(std::nullopt, kNul, "", ""); }},
        {"Реквизиты",
         [&] {
             repo().suppliers().saveSupplier(supplierId, "ООО «Зерно»", "", "",
                                             SupplierRequisites({.legalAddress = kNul}));
         }},
        {"Комментарий",
         [&] {
             repo().suppliers().paySupplier(rub(1), cashierId, SupplierPaymentKind::payment, "bank", kNul, kNow,
                                            supplierId);
         }},
        {"Имя", [&] { repo().customers().saveCustomer(std::nullopt, kNul, "", "", "", 0, Money::zero, ""); }},
        {"Комментарий",
         [&] {
             repo().customers().payFromCustomer(rub(1), customerId, cashierId, CustomerPaymentKind::repayment, "bank",
                                                kNul);
         }},
        {"Комментарий",
         [&] {
             repo().documents().createDocument({{.cost = Money::zero, .product = product(teaId), .quantity = 1}}, kNul,
                                               std::nullopt, std::nullopt, "writeoff");
         }},
        {"Причина отмены", [&] { repo().documents().cancelDocument(writeoffId, kNul); }},
        {"Причина скидки",
         [&] {
             repo().sales().createSale(rub(190), Money::zero, rub(10), kNul, cashierId, cart({{coffeeId, 1}}));
         }},
        {"Комментарий", [&] { repo().shifts().moveCash(rub(1), cashierId, kNul, "deposit"); }},
        {"Название", [&] { repo().stores().saveStore(std::nullopt, kNul, ""); }},
        {"Имя", [&] { repo().employees().saveEmployee(std::nullopt, kNul, {"sell"}, "4821", "cashier"); }},
        {"Контрагент",
         [&] {
             repo().expenses().addExpense(rub(1), count("SELECT id FROM expense_categories WHERE code = 'rent'"), kNul,
                                          "", cashierId, "", "bank", kNow);
         }},
        {"Причина удаления", [&] { repo().expenses().deleteExpense(expenseId, kNul); }},
        {"Причина", [&] { repo().stockIntegrity().reconcileStock(coffeeId, kNul); }},
        {"Вид деятельности", [&] { repo().tax().savePatent(rub(1000), kNul, "", kNow - 86400, kNow + 30 * 86400); }},
        {"Номер патента",
         [&] { repo().tax().savePatent(rub(1000), "Розница", kNul, kNow - 86400, kNow + 30 * 86400); }},
        {"Комментарий", [&] { repo().tax().recordContribution(rub(100), kNul, kNow); }},
        // A pair that may be saved goes unsaved with the one refused beside it.
        {"Значение настройки",
         [&] {
             repo().settings().saveSettings({{"shop_name", kNul}, {"legal_name", "ИП Иванов"}});
         }},
        {"Значение настройки",
         [&] {
             repo().settings().saveSettings({{"receipt_footer", kNul}});
         }},
    };
    const std::vector<std::int64_t> before = footprint();
    const std::map<std::string, std::string> settings = repo().settings().getSettings();
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.save), std::string("Поле «") + c.field + "» содержит недопустимый символ") << c.field;
    }
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(repo().settings().getSettings(), settings);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE name = 'Нуль'"), 0);
}

}  // namespace
}  // namespace kavro
