/*
 * Tests DocumentsRepository on the TillFixture shop, plus one supplier with 14 payment days. Each
 * document type is created and posted, numbered per type and valued. Each writes stock movements,
 * batches, batch consumption and audit rows; cancelling reverses them, drafts post like created
 * documents, and refusals are checked for their order and message. footprint() counts every table
 * a document touches, plus total stock in thousandths, to show that a refused call writes nothing.
 * Several tests switch costing_method to fifo and end by expecting the stock integrity check to
 * return an empty list.
 */
#include "data/repositories/documents/documents_repository.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/money/typed_amount.h"
#include "core/text/number_text.h"
#include "core/time/period.h"
#include "data/repositories/integrity/stock_integrity_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/repositories/till_fixture.h"
#include "data/stock/costing_service.h"
#include "domain/stock/document_line_input.h"

namespace kavro {
namespace {

// n Cyrillic letters: twice as many bytes, so a bound in characters is told from one in bytes.
std::string letters(std::size_t n) {
    std::string text;
    while (n-- > 0) text += "я";
    return text;
}

using test::kop;
using test::rub;

// No-break space, U+00A0, as the formatted money texts below carry it.
const std::string kNbsp = "\u00A0";

// The till's shop (coffee: 2 at 100,00 then 3 at 130,00; tea: 10 at 90,00) with a supplier.
class DocumentsTest : public test::TillFixture {
protected:
    void SetUp() override {
        TillFixture::SetUp();
        db().execute("INSERT INTO suppliers (name, payment_days) VALUES ('ООО «Зерно»', 14)");
        // Kept for the receipts and orders below that name a supplier.
        supplierId = db().lastInsertRowid();
    }

    DocumentsRepository& documents() { return repo().documents(); }

    DocumentLineInput line(std::int64_t productId, double quantity, Money cost = Money::zero) {
        // A line built from the product's current card, with cost zero unless given.
        return {.cost = cost, .product = product(productId), .quantity = quantity};
    }

    std::int64_t create(const std::string& type, const std::vector<DocumentLineInput>& lines,
                        std::optional<std::int64_t> supplier = std::nullopt,
                        std::optional<std::int64_t> target = std::nullopt, const std::string& note = "") {
        // Passes the arguments in the order createDocument takes them, which differs from this
        // helper's order.
        return documents().createDocument(lines, note, supplier, target, type);
    }

    double stockOf(std::int64_t productId) { return product(productId).stock(); }
    // The product sold by weight from now on, so that it comes in fractions.
    void weighed(std::int64_t productId) { db().execute("UPDATE products SET unit = 'кг' WHERE id = ?", {productId}); }
    std::string text(const std::string& sql, const std::vector<SqlValue>& params = {}) {
        // A single query value read as text.
        return db().scalar(sql, params).text();
    }
    // Each batch of the product as "quantity left @ unit cost in kopecks", oldest first.
    std::vector<std::string> batches(std::int64_t productId) {
        std::vector<std::string> out;
        for (const Batch& b : repo().costing().batchesOf(productId)) {
            // The quantity goes through SqlValue's text, so a whole number reads "2.0", as the
            // expected lists show.
            out.push_back(SqlValue(b.quantityLeft()).text() + "@" + std::to_string(b.cost().minor()));
        }
        return out;
    }
    // Everything a document writes, to show that a refusal left no trace.
    std::vector<std::int64_t> footprint() {
        // In order: documents, items, numbers, movements, batches, consumption, document audit
        // rows, and total stock times 1000 as an integer, so that a change of one thousandth
        // shows. Indexes 3 and 4 are read on their own in the order test.
        return {count("SELECT COUNT(*) FROM documents"),
                count("SELECT COUNT(*) FROM document_items"),
                count("SELECT COUNT(*) FROM document_numbers"),
                count("SELECT COUNT(*) FROM stock_movements"),
                count("SELECT COUNT(*) FROM stock_batches"),
                count("SELECT COUNT(*) FROM stock_batch_consumption"),
                count("SELECT COUNT(*) FROM audit_log WHERE entity = 'document'"),
                count("SELECT CAST(SUM(stock) * 1000 AS INTEGER) FROM products")};
    }

    std::int64_t supplierId = 0;
};

TEST_F(DocumentsTest, ReceiptFromASupplierOfFourteenDaysIsPostedWithItsDueDate) {
    // Tea is made weighed so that 2.5 of it can be received.
    weighed(teaId);
    // The note is padded and should be stored trimmed.
    const std::int64_t id = create("receipt", {line(coffeeId, 10, rub(50)), line(teaId, 2.5, kop(9001))}, supplierId,
                                   std::nullopt, "  накладная 17  ");

    const SqlRow doc = *db().queryOne("SELECT * FROM documents WHERE id = ?", {id});
    EXPECT_EQ(doc["type"].text(), "receipt");
    // Numbering is per type: this first receipt is 000001, and the first write-off below is 000001
    // too.
    EXPECT_EQ(doc["number"].text(), "ПН-2026-000001");
    EXPECT_EQ(doc["status"].text(), "posted");
    EXPECT_EQ(doc["note"].text(), "накладная 17");
    // 10 × 50,00 + 2,5 × 90,01 = 500,00 + 225,025 → 225,03 (half up).
    EXPECT_EQ(doc["total_minor"].integer(), 72503);
    EXPECT_EQ(doc["supplier_id"].integer(), supplierId);
    EXPECT_EQ(doc["document_date"].text(), Period::formatForSql(kNow));
    // The due date is the document date plus 14 days, counted in seconds from the fixture clock.
    EXPECT_EQ(doc["due_date"].text(), Period::formatForSql(kNow + 14 * 24 * 3600));
    EXPECT_EQ(doc["author_id"].integer(), cashierId);
    EXPECT_EQ(doc["posted_at"].text(), Period::formatForSql(kNow));
    // No warehouse is given, so the document goes to warehouse 1.
    EXPECT_EQ(doc["warehouse_id"].integer(), 1);
    EXPECT_EQ(documents().documentSupplierId(id), supplierId);

    // 5 on the card before, plus the 10 received.
    EXPECT_DOUBLE_EQ(stockOf(coffeeId), 15);
    // The card's purchase cost becomes the received cost: 50,00 for coffee and 90,01 for tea.
    EXPECT_EQ(product(coffeeId).costMoney(), rub(50));
    EXPECT_EQ(product(teaId).costMoney(), kop(9001));
    const SqlRow batch =
        *db().queryOne("SELECT * FROM stock_batches WHERE document_id = ? AND product_id = ?", {id, coffeeId});
    // The batch records the supplier and starts with all 10 left.
    EXPECT_EQ(batch["supplier_id"].integer(), supplierId);
    EXPECT_EQ(batch["qty_left"].real(), 10.0);
    EXPECT_EQ(rows("SELECT type, qty, reason FROM stock_movements WHERE ref_type = 'document' AND ref_id = ? "
                   "ORDER BY id",
                   {id})
                  .size(),
              2u);
    // A receipt's movements carry the reason "Поступление".
    EXPECT_EQ(text("SELECT reason FROM stock_movements WHERE ref_id = ? AND product_id = ?", {id, teaId}),
              "Поступление");

    const std::vector<SqlRow> audit =
        rows("SELECT action, new_value, reason, document_id FROM audit_log WHERE entity = 'document' ORDER BY id");
    // One row records the creation with total and line count, and one records the posting, tied to
    // the document by id.
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0]["action"].text(), "document.created");
    EXPECT_EQ(audit[0]["new_value"].text(), "ПН-2026-000001 на 725,03" + kNbsp + "₽, 2 поз.");
    EXPECT_EQ(audit[0]["reason"].text(), "накладная 17");
    EXPECT_EQ(audit[1]["action"].text(), "document.posted");
    EXPECT_EQ(audit[1]["new_value"].text(), "725,03" + kNbsp + "₽");
    EXPECT_EQ(audit[1]["document_id"].integer(), id);

    // A supplier without payment days is due on the day.
    db().execute("INSERT INTO suppliers (name) VALUES ('ИП Петров')");
    const std::int64_t onTheDay = create("receipt", {line(teaId, 1, rub(90))}, db().lastInsertRowid());
    // With no payment days, the due date is the document date.
    EXPECT_EQ(text("SELECT due_date FROM documents WHERE id = ?", {onTheDay}), Period::formatForSql(kNow));

    // Only a receipt with a supplier is due; a write-off is valued at the card's purchase cost.
    const std::int64_t writeoff = create("writeoff", {line(coffeeId, 1)}, supplierId);
    // A write-off has no due date even with a supplier, and its total of 1 × 50,00 is the coffee
    // card's cost after the receipt above.
    EXPECT_TRUE(db().scalar("SELECT due_date FROM documents WHERE id = ?", {writeoff}).isNull());
    EXPECT_EQ(documents().documentById(writeoff)->totalMoney(), rub(50));
    EXPECT_EQ(documents().documentById(writeoff)->number(), "СП-2026-000001");
}

TEST_F(DocumentsTest, RefusalsComeInTheirOrderAndLeaveNoTrace) {
    // Coffee is weighed so that quantities like 3.5 and 5.25 pass the quantity check and reach the
    // stock check.
    weighed(coffeeId);
    repo().products().archiveProduct(teaId);
    // Captured after archiving, so the line refers to an archived product.
    const Product archivedTea = product(teaId);
    const std::vector<std::int64_t> before = footprint();
    struct Case {
        std::string type;
        std::vector<DocumentLineInput> lines;
        std::string message;
    };
    // Each case fails one check: type, lines present, product found, quantity above zero, cost not
    // negative, stock. In the internal_use case, the first line takes 2 of 5, so the second sees
    // only 3 left and its 3,50 is refused.
    const std::vector<Case> cases = {
        {"sale", {line(coffeeId, 1)}, "Неверный тип документа"},
        {"receipt", {}, "Добавьте хотя бы один товар"},
        {"receipt", {line(coffeeId, 1), {.product = archivedTea, .quantity = 1}}, "Товар «Чай чёрный» не найден"},
        {"writeoff", {line(coffeeId, 0)}, "Укажите корректное количество"},
        {"inventory", {line(coffeeId, -1)}, "Укажите корректное количество"},
        {"receipt", {line(coffeeId, 1, kop(-1))}, "Закупка не может быть отрицательной"},
        {"writeoff", {line(coffeeId, 6)}, "Нельзя списать 6 кг «Кофе молотый»: в наличии 5"},
        {"internal_use",
         {line(coffeeId, 2), line(coffeeId, 3.5)},
         "Нельзя списать 3,50 кг «Кофе молотый»: в наличии 3"},
        {"supplier_return", {line(coffeeId, 5.25)}, "Нельзя вернуть 5,25 кг «Кофе молотый»: в наличии 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { create(c.type, c.lines); }), c.message) << c.type;
    }
    // An unchanged footprint: no refused document wrote anything, stock included.
    EXPECT_EQ(footprint(), before);
    // The refused documents consumed no number.
    EXPECT_EQ(documents().documentById(create("writeoff", {line(coffeeId, 1)}))->number(), "СП-2026-000001");
}

TEST_F(DocumentsTest, TypedFiguresTextsAndIdsAreBoundedBeforeAnythingIsWritten) {
    const std::int64_t archived = repo().stores().saveWarehouse("Старый склад", 1).id();
    // Archived by SQL, so it can serve as a transfer target that must be refused.
    db().execute("UPDATE warehouses SET archived = 1 WHERE id = ?", {archived});
    // One character past the 1000-character bound.
    const std::string longText = letters(1001);
    const std::string tooMuch = "Количество не может быть больше 1 000 000 000";
    const std::string tooLittle = "Количество должно быть не меньше 0,001";
    const std::string tooDear =
        "Сумма не может быть больше 1" + kNbsp + "000" + kNbsp + "000" + kNbsp + "000,00" + kNbsp + "₽";
    const std::vector<std::int64_t> before = footprint();
    // Quantities above 10^9, infinity included, are refused as too much, NaN as incorrect, and
    // quantities below 0.001 as too little. Also refused: a cost one kopeck over kMaxTypedAmount,
    // a long note, an unknown supplier or target warehouse, and an archived target.
    const struct {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"10^12 received", [&] { create("receipt", {line(teaId, 1e12, rub(1))}); }, tooMuch},
        {"10^300 at cost 0", [&] { create("surplus", {line(teaId, 1e300)}); }, tooMuch},
        {"infinity", [&] { create("receipt", {line(teaId, HUGE_VAL, rub(1))}); }, tooMuch},
        {"counted infinity", [&] { create("inventory", {line(teaId, HUGE_VAL)}); }, tooMuch},
        {"not a number", [&] { create("receipt", {line(teaId, std::nan(""), rub(1))}); },
         "Укажите корректное количество"},
        {"10^-300 received", [&] { create("receipt", {line(teaId, 1e-300, rub(1))}); }, tooLittle},
        {"counted below a thousandth", [&] { create("inventory", {line(coffeeId, 0.0009)}); }, tooLittle},
        {"cost", [&] { create("receipt", {line(teaId, 1, kMaxTypedAmount + kop(1))}); }, tooDear},
        {"note", [&] { create("writeoff", {line(teaId, 1)}, std::nullopt, std::nullopt, longText); },
         "Поле «Комментарий» длиннее 1000 символов"},
        {"supplier", [&] { create("receipt", {line(teaId, 1, rub(1))}, 9999); }, "Поставщик не найден"},
        {"target warehouse", [&] { create("transfer", {line(teaId, 1)}, std::nullopt, 9999); }, "Склад не найден"},
        {"archived target", [&] { create("transfer", {line(teaId, 1)}, std::nullopt, archived); },
         "Склад, на который перемещается товар, в архиве"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.call), c.message) << c.what;
    }
    // None of the refused cases wrote anything.
    EXPECT_EQ(footprint(), before);

    // A note of exactly 1000 letters is accepted.
    const std::int64_t writeoff = create("writeoff", {line(teaId, 1)}, std::nullopt, std::nullopt, letters(1000));
    // A cancellation reason has the same bound, and the refused cancel leaves the document posted.
    EXPECT_EQ(refusal([&] { documents().cancelDocument(writeoff, longText); }),
              "Поле «Причина отмены» длиннее 1000 символов");
    EXPECT_EQ(documents().documentById(writeoff)->status(), DocumentStatus::posted);
    // The bounds themselves pass.
    EXPECT_NO_THROW(create("receipt", {line(teaId, 1e9, rub(1))}));
    // Tea becomes weighed before 0.001 of it is received.
    weighed(teaId);
    EXPECT_NO_THROW(create("receipt", {line(teaId, 0.001, rub(1))}));
    // A cost of exactly kMaxTypedAmount passes.
    EXPECT_NO_THROW(create("receipt", {line(teaId, 1, kMaxTypedAmount)}));
}

TEST_F(DocumentsTest, InventoryCountSetsStockAndAdjustsOnlyWhatDiffers) {
    // Coffee counted 0 of 5, tea counted exactly its 10.
    const std::int64_t id = create("inventory", {line(coffeeId, 0), line(teaId, 10)});

    // Inventory counts are numbered in a sequence of their own.
    EXPECT_EQ(documents().documentById(id)->number(), "ИНВ-2026-000001");
    EXPECT_EQ(documents().documentById(id)->totalMoney(), rub(1500));  // at retail: 0 × 200 + 10 × 150
    EXPECT_DOUBLE_EQ(stockOf(coffeeId), 0);
    const std::vector<SqlRow> moves = rows(
        "SELECT product_id, type, qty, reason FROM stock_movements WHERE ref_type = 'document' AND ref_id = ?", {id});
    // Only coffee differs, so only coffee moves, by 0 − 5 = −5; tea, counted at its book 10, gets
    // no movement.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["product_id"].integer(), coffeeId);
    EXPECT_EQ(moves[0]["type"].text(), "adjust");
    EXPECT_EQ(moves[0]["qty"].real(), -5.0);
    EXPECT_EQ(moves[0]["reason"].text(), "Инвентаризация");
    // The loss empties both coffee batches, the 2 at 100,00 and the 3 at 130,00.
    EXPECT_EQ(batches(coffeeId), (std::vector<std::string>{"0.0@10000", "0.0@13000"}));

    const std::vector<StockDiscrepancyLine> lines = documents().inventoryDifferences(id);
    // Only the differing line is listed, with its book and counted quantity and its retail price.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name(), "Кофе молотый");
    EXPECT_EQ(lines[0].unit(), "шт");
    EXPECT_DOUBLE_EQ(lines[0].bookQuantity(), 5);
    EXPECT_DOUBLE_EQ(lines[0].countedQuantity(), 0);
    EXPECT_EQ(lines[0].price(), rub(200));

    // A gain is received at the average cost; cancelling the count undoes both sides.
    const std::int64_t gain = create("inventory", {line(teaId, 12)});
    // Counting 12 against 10 opens a new batch of 2 at the average cost, 90,00, tea's only cost.
    EXPECT_EQ(batches(teaId), (std::vector<std::string>{"10.0@9000", "2.0@9000"}));
    documents().cancelDocument(gain, "пересчёт");
    documents().cancelDocument(id, "пересчёт");
    // A cancelled count lists no differences.
    EXPECT_TRUE(documents().inventoryDifferences(id).empty());
    EXPECT_DOUBLE_EQ(stockOf(coffeeId), 5);
    EXPECT_DOUBLE_EQ(stockOf(teaId), 10);
    EXPECT_EQ(batches(coffeeId), (std::vector<std::string>{"2.0@10000", "3.0@13000"}));
    // The gain's batch stays, with nothing left, rather than being removed.
    EXPECT_EQ(batches(teaId), (std::vector<std::string>{"10.0@9000", "0.0@9000"}));
    // The restored batches give (2 × 100,00 + 3 × 130,00) / 5 = 590,00 / 5 = 118,00.
    EXPECT_EQ(repo().costing().averageCost(coffeeId), rub(118));
}

// A count after a few fractions of a weighed good: the difference of two doubles (2.7 − 10.2) and
// the splits over batches are stored as the screens show them, to the thousandth, and not with
// their binary fractions' noise (the count wrote "adjust -7.499999999999999"), so that the journal
// adds up to the card in thousandths.
TEST_F(DocumentsTest, QuantitiesFiguredFromFractionsAreStoredToTheThousandth) {
    weighed(teaId);  // 10 кг in one batch at 90,00
    // FIFO, so the splits over batches below follow the batches' age.
    repo().settings().saveSettings({{"costing_method", "fifo"}});
    // The second warehouse, target of the transfer.
    const std::int64_t second = repo().stores().saveWarehouse("Склад у кассы", 1).id();
    create("receipt", {line(teaId, 0.5, rub(100))});
    create("writeoff", {line(teaId, 0.3)});
    create("transfer", {line(teaId, 0.25)}, std::nullopt, second);
    create("inventory", {line(teaId, 2.7)});
    // Card: 10 + 0.5 − 0.3 = 10.2. The transfer leaves the card alone, the count to 2.7 adjusts by
    // 2.7 − 10.2 = −7.5, and the sale of 2.45 leaves 0.25.
    sellForCash({{teaId, 2.45}});

    // As stored, in the shortest text that reads back to the same double: noise shows.
    const auto stored = [&](const std::string& sql) {
        std::vector<std::string> quantities;
        // shortestDecimal writes the shortest text that reads back to the stored double, so binary
        // noise in a quantity would show here.
        for (const SqlRow& row : rows(sql, {teaId})) quantities.push_back(shortestDecimal(row["qty"].real()));
        return quantities;
    };
    EXPECT_EQ(stored("SELECT qty FROM stock_movements WHERE product_id = ? ORDER BY id"),
              (std::vector<std::string>{"10.0", "0.5", "-0.3", "-0.25", "0.25", "-7.5", "-2.45"}));
    EXPECT_EQ(stored("SELECT qty_left AS qty FROM stock_batches WHERE product_id = ? ORDER BY id"),
              (std::vector<std::string>{"0.0", "0.25"}));
    EXPECT_EQ(stored("SELECT qty FROM stock_batch_consumption WHERE product_id = ? ORDER BY id"),
              (std::vector<std::string>{"0.3", "7.5", "2.2", "0.25"}));
    EXPECT_EQ(stockOf(teaId), 0.25);
    std::int64_t thousandths = 0;
    for (const SqlRow& row : rows("SELECT qty FROM stock_movements WHERE product_id = ?", {teaId})) {
        // Each movement is rounded to thousandths: 10000 + 500 − 300 − 250 + 250 − 7500 − 2450 =
        // 250, the 0.25 on the card.
        thousandths += std::llround(row["qty"].real() * 1000);
    }
    EXPECT_EQ(thousandths, 250);
    // Empty: card stock, batches and consumption agree.
    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
}

TEST_F(DocumentsTest, TransferMovesTheJournalBetweenWarehousesAndNotTheCard) {
    const std::int64_t second = repo().stores().saveWarehouse("Склад у кассы", 1).id();
    // Moves 3 of tea to the second warehouse.
    const std::int64_t id = create("transfer", {line(teaId, 3)}, std::nullopt, second);

    // The card counts every warehouse, so it stays at 10.
    EXPECT_DOUBLE_EQ(stockOf(teaId), 10);
    EXPECT_EQ(documents().documentById(id)->number(), "ПЕР-2026-000001");
    // The journal splits the stock: 7 in warehouse 1 and 3 in the second.
    EXPECT_EQ(documents().stockByWarehouse(teaId), (std::vector<WarehouseStock>{{1, 7}, {second, 3}}));
    EXPECT_EQ(text("SELECT group_concat(type || ' ' || qty || ' ' || warehouse_id || ' ' || reason, '; ') "
                   "FROM stock_movements WHERE ref_id = ? AND ref_type = 'document'",
                   {id}),
              "transfer_out -3.0 1 Перемещение; transfer_in 3.0 " + std::to_string(second) + " Перемещение");
    // A transfer consumes no batch.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_batch_consumption"), 0);

    const std::vector<std::int64_t> before = footprint();
    const std::string noTarget = "Выберите склад, на который перемещается товар";
    // No target and the source itself as the target both get the same refusal.
    EXPECT_EQ(refusal([&] { create("transfer", {line(teaId, 1)}); }), noTarget);
    EXPECT_EQ(refusal([&] { create("transfer", {line(teaId, 1)}, std::nullopt, 1); }), noTarget);
    // 11 is more than the product's 10 in all. 8 is within that 10 but more than the 7 in the
    // source warehouse, so the per-warehouse check refuses it.
    EXPECT_EQ(refusal([&] { create("transfer", {line(teaId, 11)}, std::nullopt, second); }),
              "Нельзя переместить 11 шт «Чай чёрный»: в наличии 10");
    EXPECT_EQ(refusal([&] { create("transfer", {line(teaId, 8)}, std::nullopt, second); }),
              "На складе-источнике только 7 шт «Чай чёрный»");
    EXPECT_EQ(footprint(), before);

    // Cancelling moves the 3 back, leaving all 10 in warehouse 1.
    documents().cancelDocument(id, "ошибка");
    EXPECT_EQ(documents().stockByWarehouse(teaId), (std::vector<WarehouseStock>{{1, 10}}));
    EXPECT_DOUBLE_EQ(stockOf(teaId), 10);
}

TEST_F(DocumentsTest, OrderIsNumberedAndPostedWithoutStock) {
    const std::vector<std::int64_t> before = footprint();
    // An order for 20 at a line cost of 80,00 from the supplier.
    const std::int64_t id = create("order", {line(teaId, 20, rub(80))}, supplierId);
    const StockDocument order = *documents().documentById(id);
    EXPECT_EQ(order.number(), "ЗАК-2026-000001");
    EXPECT_EQ(order.status(), DocumentStatus::posted);
    EXPECT_EQ(order.supplierName(), "ООО «Зерно»");
    // 3000,00 is 20 × tea's retail 150,00, not 20 × the line's 80,00.
    EXPECT_EQ(order.totalMoney(), rub(3000));
    // Indexes 3 and 4 of the footprint are stock_movements and stock_batches, and an order writes
    // to neither.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_movements"), before[3]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_batches"), before[4]);
    EXPECT_DOUBLE_EQ(stockOf(teaId), 10);

    // The padded reason is stored trimmed, and cancelling an order writes no movement either.
    documents().cancelDocument(id, "  поставщик отказал ");
    const SqlRow row = *db().queryOne("SELECT * FROM documents WHERE id = ?", {id});
    EXPECT_EQ(row["status"].text(), "cancelled");
    EXPECT_EQ(row["cancel_reason"].text(), "поставщик отказал");
    EXPECT_EQ(row["cancelled_by"].integer(), cashierId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_movements"), before[3]);
    // The audit row for the cancellation keeps the order total as its old value.
    EXPECT_EQ(text("SELECT old_value FROM audit_log WHERE action = 'document.cancelled'"),
              "3" + kNbsp + "000,00" + kNbsp + "₽");
}

TEST_F(DocumentsTest, CancelledReceiptTakesFromTheBatchesWhatTheShelfLoses) {
    // FIFO, so batches are taken oldest first.
    repo().settings().saveSettings({{"costing_method", "fifo"}});
    const std::int64_t early = create("receipt", {line(coffeeId, 10, rub(50))}, supplierId);
    sellForCash({{coffeeId, 7}});  // 2 at 100,00, 3 at 130,00 and 2 of this receipt's 50,00
    create("receipt", {line(coffeeId, 10, rub(60))}, supplierId);

    // After the sale, the early receipt's batch still holds 8 of its 10.
    documents().cancelDocument(early, "пришло не то");

    // 5 + 10 − 7 + 10 − 10: the receipt's 8 left go, and the 2 of it that were sold come out of the
    // next batch, so the batches hold the 8 on the shelf.
    EXPECT_DOUBLE_EQ(stockOf(coffeeId), 8);
    EXPECT_EQ(batches(coffeeId), (std::vector<std::string>{"0.0@10000", "0.0@13000", "0.0@5000", "8.0@6000"}));
    // 8 × 60,00 of coffee, plus tea's 10 × 90,00.
    EXPECT_EQ(repo().costing().stockValue(), rub(480 + 900));
    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
    // Card cost and average cost follow the only open batch, at 60,00.
    EXPECT_EQ(product(coffeeId).costMoney(), rub(60));
    EXPECT_EQ(count("SELECT avg_cost_minor FROM products WHERE id = ?", {coffeeId}), 6000);
    // The cancellation writes one reverse movement for the whole 10 received, naming the document.
    EXPECT_EQ(text("SELECT type || ' ' || qty || ' ' || reason FROM stock_movements WHERE ref_id = ? "
                   "AND ref_type = 'document' AND type = 'reverse'",
                   {early}),
              "reverse -10.0 Отмена документа №ПН-2026-000001");
    // The batch's rest still follows from its consumption rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_batches b WHERE abs(b.qty - b.qty_left - "
                    "(SELECT COALESCE(SUM(c.qty), 0) FROM stock_batch_consumption c WHERE c.batch_id = b.id)) > 1e-9"),
              0);

    // The next FIFO sale costs what is really left, 60,00 a unit, not the cancelled 50,00.
    const Sale next = sellForCash({{coffeeId, 2}});
    // 2 × 60,00.
    EXPECT_EQ(next.costTotalMoney(), rub(120));
}

TEST_F(DocumentsTest, ReceiptArrivingBelowZeroMakesUpTheShortfallFirst) {
    // 10 at 60,00 received, 3 sold, the receipt cancelled: the shelf is 3 short. The next 10 at
    // 70,00 make that up, and 7 stay in the batch; once they are sold, nothing is left anywhere.
    db().execute("INSERT INTO products (name, price_minor) VALUES ('Сахар', 9000)");
    // A new product with no stock and no batches, so the test starts from nothing.
    const std::int64_t sugar = db().lastInsertRowid();
    const std::int64_t first = create("receipt", {line(sugar, 10, rub(60))}, supplierId);
    sellForCash({{sugar, 3}});
    documents().cancelDocument(first, "не тот товар");
    // 10 − 3 − 10 = −3.
    EXPECT_DOUBLE_EQ(stockOf(sugar), -3);
    EXPECT_EQ(batches(sugar), (std::vector<std::string>{"0.0@6000"}));

    const Money valueBefore = repo().costing().stockValue();
    // 3 of the 10 make up the shortfall and 7 stay open.
    const std::int64_t second = create("receipt", {line(sugar, 10, rub(70))}, supplierId);
    EXPECT_DOUBLE_EQ(stockOf(sugar), 7);
    EXPECT_EQ(batches(sugar), (std::vector<std::string>{"0.0@6000", "7.0@7000"}));
    // Stock value rises only by the 7 left open: 7 × 70,00 = 490,00.
    EXPECT_EQ(repo().costing().stockValue() - valueBefore, rub(490));
    // The shortfall is stored as a consumption of 3 from the new batch, with ref_type "shortfall".
    EXPECT_EQ(text("SELECT qty || ' ' || ref_type FROM stock_batch_consumption WHERE batch_id = "
                   "(SELECT id FROM stock_batches WHERE document_id = ?)",
                   {second}),
              "3.0 shortfall");
    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());

    const Sale rest = sellForCash({{sugar, 7}});
    // 7 × 70,00.
    EXPECT_EQ(rest.costTotalMoney(), rub(490));
    EXPECT_DOUBLE_EQ(stockOf(sugar), 0);
    // Back to where it started, with sugar's shelf and value at zero.
    EXPECT_EQ(repo().costing().stockValue(), valueBefore);
    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
}

TEST_F(DocumentsTest, CountToZeroAfterACancelledReceiptLeavesNoBatchOpen) {
    // Two receipts of 10, 15 sold, the first cancelled: 5 short with every batch used up. A count
    // of 0 brings the shelf back to nothing, and the batches with it.
    db().execute("INSERT INTO products (name, price_minor) VALUES ('Сахар', 9000)");
    const std::int64_t sugar = db().lastInsertRowid();
    const std::int64_t first = create("receipt", {line(sugar, 10, rub(60))}, supplierId);
    create("receipt", {line(sugar, 10, rub(70))}, supplierId);
    sellForCash({{sugar, 15}});
    const Money valueBefore = repo().costing().stockValue();
    documents().cancelDocument(first, "не тот товар");
    // 20 − 15 − 10 = −5.
    EXPECT_DOUBLE_EQ(stockOf(sugar), -5);
    EXPECT_EQ(batches(sugar), (std::vector<std::string>{"0.0@6000", "0.0@7000"}));
    // The 5 still open in the 70,00 batch go with the cancel: 5 × 70,00 = 350,00.
    EXPECT_EQ(valueBefore - repo().costing().stockValue(), rub(350));
    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());

    // A count of 0 raises the card by 5 without opening a batch or adding value.
    create("inventory", {line(sugar, 0)});
    EXPECT_DOUBLE_EQ(stockOf(sugar), 0);
    EXPECT_EQ(db().scalar("SELECT TOTAL(qty_left) FROM stock_batches WHERE product_id = ?", {sugar}).real(), 0.0);
    EXPECT_EQ(repo().costing().stockValue(), valueBefore - rub(350));
    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
}

TEST_F(DocumentsTest, CancelledWriteOffGivesItsQuantitiesBackToTheirBatches) {
    // Writing off 4 takes 2 from the 100,00 batch and 2 from the 130,00 one, leaving 1.
    const std::int64_t id = create("writeoff", {line(coffeeId, 4)}, std::nullopt, std::nullopt, "бой");
    EXPECT_EQ(batches(coffeeId), (std::vector<std::string>{"0.0@10000", "1.0@13000"}));
    EXPECT_EQ(text("SELECT reason FROM stock_movements WHERE ref_id = ? AND ref_type = 'document'", {id}), "бой");

    // A blank reason, an unknown id, a second cancel and posting a cancelled document each get
    // their own message.
    EXPECT_EQ(refusal([&] { documents().cancelDocument(id, "   "); }), "Укажите причину отмены");
    EXPECT_EQ(refusal([&] { documents().cancelDocument(9999, "x"); }), "Документ не найден");
    documents().cancelDocument(id, "нашлось");
    EXPECT_EQ(refusal([&] { documents().cancelDocument(id, "ещё раз"); }), "Документ уже отменён");
    EXPECT_EQ(refusal([&] { documents().postDocument(id); }), "Отменённый документ провести нельзя");

    EXPECT_DOUBLE_EQ(stockOf(coffeeId), 5);
    // The cancel returns 2 and 2 to the batches they came from.
    EXPECT_EQ(batches(coffeeId), (std::vector<std::string>{"2.0@10000", "3.0@13000"}));
    // 590,00 / 5 = 118,00 again.
    EXPECT_EQ(count("SELECT avg_cost_minor FROM products WHERE id = ?", {coffeeId}), 11800);
    // 590,00 of coffee, plus tea's 900,00.
    EXPECT_EQ(repo().costing().stockValue(), rub(590 + 900));
    EXPECT_EQ(documents().documentById(id)->status(), DocumentStatus::cancelled);
}

TEST_F(DocumentsTest, GoodsComingBackAfterTheirReceiptWasCancelledAddNoPhantomStock) {
    // Receipt of 10 at 60,00; 4 leave (written off, or sold); the receipt is cancelled; the 4 come
    // back (the write-off cancelled, or the sale returned). The shelf is then empty.
    const std::function<void(std::int64_t, std::int64_t)> leaveAndComeBack[] = {
        [&](std::int64_t productId, std::int64_t receipt) {
            const std::int64_t writeoff = create("writeoff", {line(productId, 4)});
            documents().cancelDocument(receipt, "не тот товар");
            documents().cancelDocument(writeoff, "нашлось");
        },
        [&](std::int64_t productId, std::int64_t receipt) {
            const Sale sale = sellForCash({{productId, 4}});
            documents().cancelDocument(receipt, "не тот товар");
            repo().returns().returnSale(sale.id(), cashierId);
        },
    };
    // A new product for each scenario, so that neither sees the other's batches.
    for (const auto& scenario : leaveAndComeBack) {
        db().execute("INSERT INTO products (name, price_minor) VALUES ('Сахар', 9000)");
        const std::int64_t sugar = db().lastInsertRowid();
        const Money valueBefore = repo().costing().stockValue();
        // The receipt is created before the scenario runs and passed to it.
        scenario(sugar, create("receipt", {line(sugar, 10, rub(60))}, supplierId));

        EXPECT_DOUBLE_EQ(stockOf(sugar), 0);
        EXPECT_EQ(db().scalar("SELECT TOTAL(qty_left) FROM stock_batches WHERE product_id = ?", {sugar}).real(), 0.0);
        // Value back to what it was: the 4 coming back add no value.
        EXPECT_EQ(repo().costing().stockValue(), valueBefore);
    }
}

TEST_F(DocumentsTest, GoodsComingBackWhereTheShelfHasRoomGetABatchAtTheirCost) {
    // The card holds more than the open batches (a count raised it without a batch): the goods
    // given back go to a batch of their own, at the cost they left with, up to that room.
    db().execute("INSERT INTO products (name, price_minor) VALUES ('Сахар', 9000)");
    const std::int64_t sugar = db().lastInsertRowid();
    const std::int64_t receipt = create("receipt", {line(sugar, 10, rub(60))}, supplierId);
    const std::int64_t writeoff = create("writeoff", {line(sugar, 4)});
    documents().cancelDocument(receipt, "не тот товар");
    // The card is set to 3 by SQL without a batch, so stock now exceeds what the open batches
    // hold.
    db().execute("UPDATE products SET stock = 3 WHERE id = ?", {sugar});
    documents().cancelDocument(writeoff, "нашлось");

    // 3 + 4.
    EXPECT_DOUBLE_EQ(stockOf(sugar), 7);
    // The 4 come back in a new batch at the 60,00 they left at, not into the cancelled receipt's
    // batch.
    EXPECT_EQ(batches(sugar), (std::vector<std::string>{"0.0@6000", "4.0@6000"}));
}

TEST_F(DocumentsTest, ADraftPostsAsACreatedDocumentDoesAlsoWithAProductOnTwoLines) {
    // The same count, created and posted at once for one product and stored as a draft and then
    // posted for its twin: each line takes the stock the line before left, and both leave the
    // same card, batches, consumption and journal.
    const auto twin = [&](const char* name) {
        // Weighed, so that counts like 1.5 pass.
        db().execute("INSERT INTO products (name, unit, price_minor) VALUES (?, 'кг', 9000)", {name});
        const std::int64_t id = db().lastInsertRowid();
        // Two batches: 3 at 100,00 and 2 at 130,00.
        create("receipt", {line(id, 3, rub(100)), line(id, 2, rub(130))}, supplierId);
        return id;
    };
    const std::int64_t created = twin("Сахар");
    const std::int64_t drafted = twin("Соль");
    // FIFO is set after the receipts and before the counts.
    repo().settings().saveSettings({{"costing_method", "fifo"}});

    // Three lines for one product: 5 → 8 is +3, 8 → 1 is −7, and 1 → 1.5 is +0.5.
    create("inventory", {line(created, 8), line(created, 1), line(created, 1.5)});
    // A draft written by SQL with the same three counts for the twin.
    db().execute(
        "INSERT INTO documents (type, status, number, warehouse_id) VALUES ('inventory', 'draft', 'ИНВ-1', 1)");
    const std::int64_t draft = db().lastInsertRowid();
    for (const double counted : {8.0, 1.0, 1.5}) {
        db().execute("INSERT INTO document_items (document_id, product_id, name, qty) VALUES (?, ?, 'Соль', ?)",
                     {draft, drafted, counted});
    }
    documents().postDocument(draft);

    const auto trace = [&](std::int64_t id) {
        // Stock, batches as qty/left@cost, consumption, movements and average cost, each as one
        // text.
        return std::vector<std::string>{
            SqlValue(stockOf(id)).text(),
            text("SELECT group_concat(qty || '/' || qty_left || '@' || cost_minor, ' ') FROM stock_batches "
                 "WHERE product_id = ? ORDER BY id",
                 {id}),
            text("SELECT group_concat(ref_type || ' ' || qty || '@' || cost_minor, ' ') FROM stock_batch_consumption "
                 "WHERE product_id = ? ORDER BY id",
                 {id}),
            // Ordered inside: an aggregate's own ORDER BY does not order what it concatenates.
            text("SELECT group_concat(type || ' ' || qty, ' ') FROM (SELECT type, qty FROM stock_movements "
                 "WHERE product_id = ? ORDER BY id)",
                 {id}),
            text("SELECT avg_cost_minor FROM products WHERE id = ?", {id}),
        };
    };
    EXPECT_EQ(trace(created)[0], "1.5");
    EXPECT_EQ(trace(created)[3], "in 3.0 in 2.0 adjust 3.0 adjust -7.0 adjust 0.5");
    // The whole trace is equal, so posting a draft and creating a document write the same rows.
    EXPECT_EQ(trace(drafted), trace(created));
}

TEST_F(DocumentsTest, PostingChecksTheStoredDraft) {
    const std::int64_t posted = create("surplus", {line(teaId, 2)});
    // A document already posted cannot be posted again.
    EXPECT_EQ(refusal([&] { documents().postDocument(posted); }), "Документ уже проведён");
    EXPECT_EQ(refusal([&] { documents().postDocument(424242); }), "Документ не найден");
    // Surplus movements carry their own reason.
    EXPECT_EQ(text("SELECT reason FROM stock_movements WHERE ref_id = ? AND ref_type = 'document'", {posted}),
              "Оприходование излишков");

    // A draft whose product has gone.
    db().execute("INSERT INTO documents (type, status, number) VALUES ('writeoff', 'draft', 'СП-старый')");
    const std::int64_t draft = db().lastInsertRowid();
    // With product_id NULL, the line keeps only the name.
    db().execute("INSERT INTO document_items (document_id, product_id, name, qty) VALUES (?, NULL, 'Сахар', 1)",
                 {draft});
    // The refusal names the product by the line's stored name.
    EXPECT_EQ(refusal([&] { documents().postDocument(draft); }), "Товар «Сахар» удалён — документ провести нельзя");
    // An item with no product reads back the unit "шт".
    EXPECT_EQ(documents().documentItems(draft)[0]["unit"].text(), "шт");
    // A draft that cannot be posted can still be cancelled.
    documents().cancelDocument(draft, "черновик");
    EXPECT_EQ(documents().documentById(draft)->status(), DocumentStatus::cancelled);
}

TEST_F(DocumentsTest, ListsAndLinesReadBack) {
    db().execute("UPDATE products SET unit = 'кг' WHERE id = ?", {teaId});
    const std::int64_t id = create("receipt", {line(teaId, 1.5, kop(12345))}, supplierId);
    // Each row gives the unit and name, the cost in kopecks and as a decimal, and the card's
    // retail price.
    const std::vector<SqlRow> items = documents().documentItems(id);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["unit"].text(), "кг");
    EXPECT_EQ(items[0]["name"].text(), "Чай чёрный");
    EXPECT_EQ(items[0]["cost_minor"].integer(), 12345);
    EXPECT_DOUBLE_EQ(items[0]["cost"].real(), 123.45);
    EXPECT_EQ(items[0]["price_minor"].integer(), 15000);
    // An unknown document has no supplier id.
    EXPECT_EQ(documents().documentSupplierId(99), std::nullopt);

    // Inserts 505 bare orders through a recursive CTE.
    db().execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 505) "
        "INSERT INTO documents (type) SELECT 'order' FROM n");
    const std::vector<StockDocument> list = documents().listDocuments();
    // At most 500 are listed, the highest id first.
    ASSERT_EQ(list.size(), 500u);
    EXPECT_GT(list.front().id(), list.back().id());
    EXPECT_EQ(list.front().id(), count("SELECT MAX(id) FROM documents"));
}

}  // namespace
}  // namespace kavro
