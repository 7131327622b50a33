/*
 * Tests for the stock integrity repository, built on a fixture that inserts products with a card
 * stock and journal movements. The check lists products, archived ones included, whose card stock
 * differs from the journal sum or from the quantity left in open batches, sorted by name.
 * Reconcile takes the card as correct. It adds an adjust movement to bring the journal to it and
 * trims or adds batches to match. Each reconcile writes a stock.reconciled audit row and refuses a
 * blank reason or a product with no difference. Integrity issues are listed newest first until
 * resolved, and resolving one is audited.
 */
#include "data/repositories/integrity/stock_integrity_repository.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/repositories/stock_repository_fixture.h"
#include "data/repositories/stores/stores_repository.h"

namespace kavro {
namespace {

class StockIntegrityTest : public test::StockRepositoryFixture {
protected:
    // Collects the names in the order the check returns them.
    std::vector<std::string> discrepantNames() {
        std::vector<std::string> out;
        for (const StockDiscrepancy& d : repo().stockIntegrity().checkStockIntegrity()) out.push_back(d.name());
        return out;
    }

    // Fails the test if reconcile goes through. Otherwise it compares the FormatException text
    // with the expected message. Any other exception type escapes to the test.
    void expectRefusal(std::int64_t productId, const std::string& reason, const std::string& message) {
        try {
            repo().stockIntegrity().reconcileStock(productId, reason);
            ADD_FAILURE() << "reconciled, expected: " << message;
        } catch (const FormatException& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }

    // An open batch of the quantity at the unit cost in kopecks.
    void insertBatch(std::int64_t productId, double qty, std::int64_t costMinor = 6000) {
        // qty_left starts equal to qty, so the batch is fully open.
        db().execute("INSERT INTO stock_batches (product_id, cost_minor, qty, qty_left) VALUES (?, ?, ?, ?)",
                     {productId, costMinor, qty, qty});
    }
    double batchesHold(std::int64_t productId) {
        // TOTAL gives 0.0 when the product has no batches, so the result is never null.
        return db().scalar("SELECT TOTAL(qty_left) FROM stock_batches WHERE product_id = ?", {productId}).real();
    }

    // Inserts an unresolved issue and returns its id.
    std::int64_t addIssue(const std::string& kind, const std::string& details) {
        db().execute("INSERT INTO integrity_issues (kind, details) VALUES (?, ?)", {kind, details});
        return db().lastInsertRowid();
    }
};

TEST_F(StockIntegrityTest, CheckReportsDifferencesAboveTheToleranceArchivedIncluded) {
    const std::int64_t short10 = insertProduct("сахар", 10);
    insertMovement(short10, 10);
    insertMovement(short10, -0.01);  // journal 9.99
    insertBatch(short10, 10);
    const std::int64_t close = insertProduct("Соль", 10);
    // The journal and batches differ from the card by 1e-7 each, inside the tolerance, so Соль is
    // not listed.
    insertMovement(close, 10 + 1e-7);
    insertBatch(close, 10 - 1e-7);
    const std::int64_t archived = insertProduct("Архивный чай", 2, 1);
    insertMovement(archived, 5);
    insertBatch(archived, 2);
    insertProduct("Пустой", 0);                              // no journal, nothing on the card
    insertBatch(insertProduct("Без движений", 3), 3);        // no journal at all counts as 0
    // The card and journal agree at -1 with no batch. Nothing open against a negative shelf counts
    // as agreeing, so Гречка is not listed.
    const std::int64_t other = insertProduct("Гречка", -1);  // below zero, no batch holds anything
    insertMovement(other, 1);
    insertMovement(other, -2);  // both figures -1
    const std::int64_t above = insertProduct("Мука", 7);
    insertMovement(above, 7);
    insertBatch(above, 4);
    insertBatch(above, 6);  // 10 in the batches, 7 on the shelf
    const std::int64_t below = insertProduct("Рис", -3);
    insertMovement(below, -3);
    insertBatch(below, 2);  // a batch open while the shelf is short

    // Lowercase сахар sorts after the capitalised names, so the order follows the stored text
    // rather than ignoring case.
    EXPECT_EQ(discrepantNames(), (std::vector<std::string>{"Архивный чай", "Без движений", "Мука", "Рис", "сахар"}));
    const std::vector<StockDiscrepancy> found = repo().stockIntegrity().checkStockIntegrity();
    // Index 4 is сахар, whose journal of 9.99 differs while its 10 in batches matches the card.
    EXPECT_EQ(found[4].id(), short10);
    EXPECT_EQ(found[4].unit(), "шт");
    EXPECT_DOUBLE_EQ(found[4].stock(), 10);
    EXPECT_NEAR(found[4].journal(), 9.99, 1e-12);
    EXPECT_FALSE(found[4].batchesDiffer());
    // Without movements the journal sums to 0.
    EXPECT_DOUBLE_EQ(found[1].journal(), 0);
    EXPECT_DOUBLE_EQ(found[2].batches(), 10);
    EXPECT_FALSE(found[2].journalDiffers());
    // For Рис, the 2 left in a batch differ from the card of -3 even though the journal agrees.
    EXPECT_DOUBLE_EQ(found[3].batches(), 2);
    EXPECT_TRUE(found[3].batchesDiffer());
}

TEST_F(StockIntegrityTest, ReconcileBringsTheBatchesToTheCard) {
    // The card is the truth: batches above it give up their excess oldest first, batches short of
    // it get a batch at the average cost, and a shelf below zero leaves nothing open.
    const struct {
        const char* name;
        double stock;
        std::vector<std::pair<double, std::int64_t>> batches;  // quantity left, unit cost in kopecks
        // The quantity left in each batch after reconcile, in id order.
        std::vector<double> leftAfter;                         // each batch's rest, a new one last
        std::int64_t newCostMinor;                             // the new batch's cost, 0 for none
        const char* audited;
    } cases[] = {
        {"Мука", 7, {{4, 5000}, {6, 7000}}, {1, 6}, 0, "журнал 7.0, в партиях 10.0"},
        {"Рис", 5, {{1, 5000}, {1, 7000}}, {1, 1, 3}, 6000, "журнал 5.0, в партиях 2.0"},
        {"Соль", -3, {{2, 5000}}, {0}, 0, "журнал -3.0, в партиях 2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t product = insertProduct(c.name, c.stock);
        insertMovement(product, c.stock);
        for (const auto& [qty, cost] : c.batches) insertBatch(product, qty, cost);

        repo().stockIntegrity().reconcileStock(product, "пересчёт партий");

        EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
        EXPECT_DOUBLE_EQ(*db().scalar("SELECT stock FROM products WHERE id = ?", {product}).toDouble(), c.stock);
        // The journal already matched the card, so only the fixture's one movement remains and no
        // adjust row was added.
        EXPECT_EQ(count("stock_movements", "product_id = " + std::to_string(product)), 1) << "the journal agreed";
        std::vector<double> left;
        for (const SqlRow& row :
             db().query("SELECT qty_left FROM stock_batches WHERE product_id = ? ORDER BY id", {product})) {
            left.push_back(row["qty_left"].real());
        }
        EXPECT_EQ(left, c.leftAfter);
        // The added batch is the only one with a batch number, so a non-empty number picks it out.
        const std::optional<SqlRow> added = db().queryOne(
            "SELECT cost_minor, batch_number FROM stock_batches WHERE product_id = ? AND batch_number <> ''",
            {product});
        EXPECT_EQ(added.has_value(), c.newCostMinor != 0);
        if (added) {
            EXPECT_EQ((*added)["cost_minor"].integer(), c.newCostMinor);
            EXPECT_EQ((*added)["batch_number"].text(), "Сверка остатка");
        }
        // The rest of every batch still follows from its consumption rows.
        EXPECT_EQ(count("stock_batches b",
                        "b.product_id = " + std::to_string(product) +
                            " AND abs(b.qty - b.qty_left - (SELECT TOTAL(c.qty) FROM stock_batch_consumption c "
                            "WHERE c.batch_id = b.id)) > 1e-9"),
                  0);
        // Quantities in the audit text always show a decimal place, so 7 reads 7.0.
        EXPECT_EQ(db().scalar("SELECT old_value FROM audit_log WHERE action = 'stock.reconciled' AND entity_id = ?",
                              {product})
                      .text(),
                  c.audited);
    }
}

TEST_F(StockIntegrityTest, ReconcileBringsTheJournalToTheCard) {
    AppClock::FixedNow clock(1'767'225'600);
    const std::int64_t product = insertProduct("Сахар", 10);
    insertMovement(product, 7);
    insertBatch(product, 10);

    // The reason is stored trimmed, both on the movement and in the audit row.
    repo().stockIntegrity().reconcileStock(product, "  пересчёт  ");

    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
    EXPECT_DOUBLE_EQ(*db().scalar("SELECT stock FROM products WHERE id = ?", {product}).toDouble(), 10);
    const std::optional<SqlRow> row =
        db().queryOne("SELECT * FROM stock_movements WHERE product_id = ? AND type = 'adjust'", {product});
    ASSERT_TRUE(row);
    // The adjust movement adds the difference, 10 - 7 = 3, so the journal sums to the card.
    EXPECT_DOUBLE_EQ(*(*row)["qty"].toDouble(), 3);
    EXPECT_EQ((*row)["reason"].text(), "Сверка остатка: пересчёт");
    EXPECT_EQ((*row)["ref_type"].text(), "reconcile");
    EXPECT_TRUE((*row)["ref_id"].isNull());
    EXPECT_EQ((*row)["product_name"].text(), "Сахар");
    EXPECT_EQ((*row)["warehouse_id"].integer(), repo().stores().currentWarehouseId());

    const std::optional<SqlRow> audit = db().queryOne("SELECT * FROM audit_log WHERE action = 'stock.reconciled'");
    ASSERT_TRUE(audit);
    EXPECT_EQ((*audit)["entity"].text(), "product");
    EXPECT_EQ((*audit)["entity_id"].integer(), product);
    EXPECT_EQ((*audit)["old_value"].text(), "журнал 7.0");
    EXPECT_EQ((*audit)["new_value"].text(), "остаток 10.0");
    EXPECT_EQ((*audit)["reason"].text(), "пересчёт");
}

TEST_F(StockIntegrityTest, ReconcileTakesAwayWhenTheJournalHoldsMore) {
    // The journal holds 4 against a card of 2.5, so a movement of -1.5 brings its sum to 2.5.
    const std::int64_t product = insertProduct("Соль", 2.5);
    insertMovement(product, 4);
    insertBatch(product, 2.5);
    repo().stockIntegrity().reconcileStock(product, "лишняя приёмка");
    EXPECT_DOUBLE_EQ(*db().scalar("SELECT SUM(qty) FROM stock_movements WHERE product_id = ?", {product}).toDouble(),
                     2.5);
    EXPECT_EQ(
        db().scalar("SELECT old_value || ' / ' || new_value FROM audit_log WHERE action = 'stock.reconciled'").text(),
        "журнал 4.0 / остаток 2.5");
}

TEST_F(StockIntegrityTest, ReconcileRefusalsWriteNothing) {
    const std::int64_t differs = insertProduct("Сахар", 10);
    const std::int64_t matches = insertProduct("Соль", 4);
    insertMovement(matches, 4);
    insertBatch(matches, 4);
    // Kept to show that no refused call below adds a movement.
    const std::int64_t movements = count("stock_movements");

    // A reason of only blanks is refused for a product that does differ.
    expectRefusal(differs, " \t", "Укажите причину исправления");
    expectRefusal(matches, "проверка", "Расхождения по товару нет");
    // An unknown product gets the same message as one that matches.
    expectRefusal(999, "проверка", "Расхождения по товару нет");

    EXPECT_EQ(count("stock_movements"), movements);
    EXPECT_EQ(count("audit_log", "action = 'stock.reconciled'"), 0);
}

TEST_F(StockIntegrityTest, ResolvedIssuesLeaveTheListAndAreAudited) {
    AppClock::FixedNow clock(1'767'225'600);
    // Counted first so the sizes below hold whatever a fresh database already lists.
    const std::vector<SqlRow> seededIssues = repo().stockIntegrity().integrityIssues();  // a fresh file has none
    const std::int64_t first = addIssue("duplicate_barcode", "Штрихкод 460 у двух товаров");
    const std::int64_t second = addIssue("duplicate_pin", "Одинаковый PIN у двух сотрудников");

    std::vector<SqlRow> open = repo().stockIntegrity().integrityIssues();
    ASSERT_EQ(open.size(), seededIssues.size() + 2);
    // Newest first: the later issue leads.
    EXPECT_EQ(open[0]["id"].integer(), second);
    EXPECT_EQ(open[0]["kind"].text(), "duplicate_pin");
    EXPECT_EQ(open[1]["details"].text(), "Штрихкод 460 у двух товаров");
    EXPECT_TRUE(open[1].has("detected_at"));
    EXPECT_TRUE(open[1]["resolved_at"].isNull());

    // Resolving takes the issue out of the list and stamps resolved_at from the fixed clock.
    repo().stockIntegrity().resolveIntegrityIssue(first);

    open = repo().stockIntegrity().integrityIssues();
    ASSERT_EQ(open.size(), seededIssues.size() + 1);
    EXPECT_EQ(open[0]["id"].integer(), second);
    EXPECT_EQ(db().scalar("SELECT resolved_at FROM integrity_issues WHERE id = ?", {first}).text(),
              "2026-01-01 00:00:00");
    const std::optional<SqlRow> audit = db().queryOne("SELECT * FROM audit_log WHERE entity = 'integrity_issue'");
    ASSERT_TRUE(audit);
    // The resolution is audited under the same action as a stock reconcile, with the issue as
    // entity.
    EXPECT_EQ((*audit)["action"].text(), "stock.reconciled");
    EXPECT_EQ((*audit)["entity_id"].integer(), first);
    EXPECT_EQ((*audit)["new_value"].text(), "отмечено как разобранное");
}

TEST_F(StockIntegrityTest, ResolvingAnUnknownIssueIsRefused) {
    const std::int64_t audits = count("audit_log");
    try {
        repo().stockIntegrity().resolveIntegrityIssue(404);
        FAIL() << "an unknown issue was resolved";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Проблема не найдена");
    }
    // A refused resolve adds no audit row.
    EXPECT_EQ(count("audit_log"), audits);
}

}  // namespace
}  // namespace kavro
