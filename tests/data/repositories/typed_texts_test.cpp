// A NUL inside a typed text is refused wherever the text is stored: the file and the screens
// would otherwise keep only what comes before it ("Нуль\0внутри" was stored as "Нуль"). So are
// the other control characters and the direction overrides, and a name that only looks blank.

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

// Unicode's white space, the zero-width characters, the fillers, the blank Braille pattern, the
// soft hyphen, the joiners, invisible operators, variation selectors, tags and marks with no letter
// to sit on, the object replacement sign, unassigned code points and noncharacters: each of these
// shows as nothing, or as a box.
const std::string kBlanks[] = {
    "\u00A0\u00A0",
    "\u202F",
    "\u3000",
    "\u2003\u2009",
    "\u200B",
    "\u200B\u200C\u200D",
    "\u2060\uFEFF",
    " \u00A0\t\u200B ",
    "\u3164",
    "\u2800\u2800",
    "\u00AD",
    "\u034F",
    "\u115F\u1160",
    "\uFFA0",
    "\u0301",
    "\u0301\u0308",
    "\u2061",
    "\uFE0F",
    "\u20E3",
    "\u3164 \u00AD\uFE0F",
    "\u180E",
    "\u2062\u2064",
    "\U000E0020\U000E007F",
    "\u17B4\u17B5",
    "\uFFFC",
    "\u0378",
    "\U0010FFFF",
    "\uFDD0\uFDEF",
    "\uFFFE\U0001FFFF",
    "\u3164\uFFFC\u0378",
};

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

// A name the program would save, and the words it refuses a blank one with.
struct NameSaver {
    const char* field;
    const char* blank;
    std::function<void(const std::string&)> save;
};

TEST_F(TypedTextsTest, ANameThatLooksBlankOrHoldsControlOrDirectionCharactersIsRefused) {
    const NameSaver savers[] = {
        {"Название", "Введите название товара",
         [&](const std::string& name) {
             ProductInput input;
             input.name = name;
             repo().products().saveProduct(input);
         }},
        {"Поставщик", "Введите поставщика",
         [&](const std::string& name) { repo().suppliers().saveSupplier(std::nullopt, name, "", ""); }},
        {"Имя", "Введите имя",
         [&](const std::string& name) {
             repo().customers().saveCustomer(std::nullopt, name, "", "", "", 0, Money::zero, "");
         }},
        {"Имя", "Введите имя",
         [&](const std::string& name) {
             repo().employees().saveEmployee(std::nullopt, name, {"sell"}, "4821", "cashier");
         }},
        {"Название", "Введите название",
         [&](const std::string& name) { repo().stores().saveStore(std::nullopt, name, ""); }},
        {"Название", "Введите название",
         [&](const std::string& name) { repo().stores().saveWarehouse(name, repo().stores().currentStore().id()); }},
        {"Вид деятельности", "Назовите патент",
         [&](const std::string& name) {
             repo().tax().savePatent(rub(1000), name, "", kNow - 86400, kNow + 30 * 86400);
         }},
    };
    // Control characters print as garbage or break the line; direction overrides, embeddings and
    // isolates turn what follows them around.
    const std::string wrongs[] = {
        "Ква\x1b[31mс", "Ква\aс",     "Ква\rс",     "Ква\nс",     "Ква\tс",     "Ква\x7fс",   "Ква\u0085с",
        "Ква\u2028с",   "\u202EсавК", "Ква\u202Aс", "Ква\u202Bс", "Ква\u202Cс", "Ква\u202Dс", "Ква\u2066с",
        "Ква\u2067с",   "Ква\u2068с", "Ква\u2069с", "Ква\u200Eс", "Ква\u200Fс", "Ква\u061Cс",
    };
    const std::vector<std::int64_t> before = footprint();
    for (const NameSaver& saver : savers) {
        for (const std::string& name : kBlanks) {
            EXPECT_EQ(refusal([&] { saver.save(name); }), saver.blank) << saver.blank << " " << name;
        }
        for (const std::string& name : wrongs) {
            EXPECT_EQ(refusal([&] { saver.save(name); }),
                      std::string("Поле «") + saver.field + "» содержит недопустимый символ")
                << saver.blank << " " << name;
        }
    }
    EXPECT_EQ(footprint(), before);

    // Blanks around a name are trimmed away, and the names people write pass as they are: letters
    // of any script with their marks, and emoji with their selectors, joiners and modifiers.
    for (const std::string& name :
         {std::string("Café «Ёлка» №1 — 50%"), std::string("שלום"), std::string("茶"), std::string("مرحبا"),
          std::string("김치 한국"), std::string("नमस्ते"), std::string("Чаи\u0306 с мёдом"),
          std::string("Кофе ☕️"), std::string("👍🏽"), std::string("👨‍👩‍👧"), std::string("🇷🇺"),
          std::string("1️⃣")}) {
        EXPECT_EQ(refusal([&] { repo().suppliers().saveSupplier(std::nullopt, name, "", ""); }), "(accepted)") << name;
    }
    const Supplier trimmed = repo().suppliers().saveSupplier(std::nullopt, "\u00A0\u200BЗерно\u202F\u3000", "", "");
    EXPECT_EQ(trimmed.name(), "Зерно");
    // The direction marks are refused inside a name and trimmed away around it, all three alike.
    EXPECT_EQ(repo().suppliers().saveSupplier(std::nullopt, "\u061C\u200FКвас\u200E", "", "").name(), "Квас");
}

// Every text the program requires is judged by the one rule a name is: a reason that shows
// nothing is no reason, and is refused with the reason's own words.
TEST_F(TypedTextsTest, AReasonThatShowsNothingIsRefusedWithItsOwnWordsAndNothingIsWritten) {
    const struct {
        const char* words;
        std::function<void(const std::string&)> give;
    } reasons[] = {
        {"Укажите причину отмены", [&](const std::string& why) { repo().documents().cancelDocument(writeoffId, why); }},
        {"Укажите причину удаления", [&](const std::string& why) { repo().expenses().deleteExpense(expenseId, why); }},
        {"Укажите причину исправления",
         [&](const std::string& why) { repo().stockIntegrity().reconcileStock(coffeeId, why); }},
        // One rouble more in the drawer than expected.
        {"Расхождение 1,00\u00A0₽ — опишите причину",
         [&](const std::string& why) { repo().shifts().closeShift(cashierId, why, rub(1)); }},
        {"Корректировка требует обоснования",
         [&](const std::string& why) {
             repo().suppliers().paySupplier(rub(1), cashierId, SupplierPaymentKind::adjustment, "bank", why, kNow,
                                            supplierId);
         }},
    };
    const std::vector<std::int64_t> before = footprint();
    const std::int64_t closed = count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL");
    for (const auto& reason : reasons) {
        for (const std::string& blank : kBlanks) {
            EXPECT_EQ(refusal([&] { reason.give(blank); }), reason.words) << reason.words << " " << blank;
        }
    }
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL"), closed);
    // A reason of a mark on its letter, or of an emoji, is one.
    EXPECT_EQ(refusal([&] { repo().documents().cancelDocument(writeoffId, "\u0301й"); }), "(accepted)");
    EXPECT_EQ(refusal([&] { repo().expenses().deleteExpense(expenseId, "👍🏽"); }), "(accepted)");
}

TEST_F(TypedTextsTest, ACommentMayRunOverLinesButHoldsNoOtherControlOrDirectionCharacter) {
    const auto pay = [&](const std::string& comment) {
        repo().customers().payFromCustomer(rub(1), customerId, cashierId, CustomerPaymentKind::repayment, "bank",
                                           comment);
    };
    EXPECT_EQ(refusal([&] { pay("Первая строка\r\nвторая\tс отступом"); }), "(accepted)");
    for (const std::string& comment :
         {std::string("Звонок\a"), std::string("\x1b[2J"), std::string("от\u202Eкат"), std::string("от\u200Fкат")}) {
        EXPECT_EQ(refusal([&] { pay(comment); }), "Поле «Комментарий» содержит недопустимый символ") << comment;
    }
}

}  // namespace
}  // namespace kavro
