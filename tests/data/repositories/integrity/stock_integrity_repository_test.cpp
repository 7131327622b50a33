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
    std::vector<std::string> discrepantNames() {
        std::vector<std::string> out;
        for (const StockDiscrepancy& d : repo().stockIntegrity().checkStockIntegrity()) out.push_back(d.name());
        return out;
    }

    void expectRefusal(std::int64_t productId, const std::string& reason, const std::string& message) {
        try {
            repo().stockIntegrity().reconcileStock(productId, reason);
            ADD_FAILURE() << "reconciled, expected: " << message;
        } catch (const FormatException& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }

    std::int64_t addIssue(const std::string& kind, const std::string& details) {
        db().execute("INSERT INTO integrity_issues (kind, details) VALUES (?, ?)", {kind, details});
        return db().lastInsertRowid();
    }
};

TEST_F(StockIntegrityTest, CheckReportsDifferencesAboveTheToleranceArchivedIncluded) {
    const std::int64_t short10 = insertProduct("сахар", 10);
    insertMovement(short10, 10);
    insertMovement(short10, -0.01);  // journal 9.99
    const std::int64_t close = insertProduct("Соль", 10);
    insertMovement(close, 10 + 1e-7);
    const std::int64_t archived = insertProduct("Архивный чай", 2, 1);
    insertMovement(archived, 5);
    insertProduct("Пустой", 0);        // no journal, nothing on the card
    insertProduct("Без движений", 3);  // no journal at all counts as 0
    const std::int64_t other = insertProduct("Гречка", -1);
    insertMovement(other, 1);
    insertMovement(other, -2);  // both figures -1

    EXPECT_EQ(discrepantNames(), (std::vector<std::string>{"Архивный чай", "Без движений", "сахар"}));
    const std::vector<StockDiscrepancy> found = repo().stockIntegrity().checkStockIntegrity();
    EXPECT_EQ(found[2].id(), short10);
    EXPECT_EQ(found[2].unit(), "шт");
    EXPECT_DOUBLE_EQ(found[2].stock(), 10);
    EXPECT_NEAR(found[2].journal(), 9.99, 1e-12);
    EXPECT_DOUBLE_EQ(found[1].journal(), 0);
}

TEST_F(StockIntegrityTest, ReconcileBringsTheJournalToTheCard) {
    AppClock::FixedNow clock(1'767'225'600);
    const std::int64_t product = insertProduct("Сахар", 10);
    insertMovement(product, 7);

    repo().stockIntegrity().reconcileStock(product, "  пересчёт  ");

    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
    EXPECT_DOUBLE_EQ(*db().scalar("SELECT stock FROM products WHERE id = ?", {product}).toDouble(), 10);
    const std::optional<SqlRow> row =
        db().queryOne("SELECT * FROM stock_movements WHERE product_id = ? AND type = 'adjust'", {product});
    ASSERT_TRUE(row);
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
    const std::int64_t product = insertProduct("Соль", 2.5);
    insertMovement(product, 4);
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
    const std::int64_t movements = count("stock_movements");

    expectRefusal(differs, " \t", "Укажите причину исправления");
    expectRefusal(matches, "проверка", "Расхождения по товару нет");
    expectRefusal(999, "проверка", "Расхождения по товару нет");

    EXPECT_EQ(count("stock_movements"), movements);
    EXPECT_EQ(count("audit_log", "action = 'stock.reconciled'"), 0);
}

TEST_F(StockIntegrityTest, ResolvedIssuesLeaveTheListAndAreAudited) {
    AppClock::FixedNow clock(1'767'225'600);
    const std::vector<SqlRow> seededIssues = repo().stockIntegrity().integrityIssues();  // a fresh file has none
    const std::int64_t first = addIssue("duplicate_barcode", "Штрихкод 460 у двух товаров");
    const std::int64_t second = addIssue("duplicate_pin", "Одинаковый PIN у двух сотрудников");

    std::vector<SqlRow> open = repo().stockIntegrity().integrityIssues();
    ASSERT_EQ(open.size(), seededIssues.size() + 2);
    EXPECT_EQ(open[0]["id"].integer(), second);
    EXPECT_EQ(open[0]["kind"].text(), "duplicate_pin");
    EXPECT_EQ(open[1]["details"].text(), "Штрихкод 460 у двух товаров");
    EXPECT_TRUE(open[1].has("detected_at"));
    EXPECT_TRUE(open[1]["resolved_at"].isNull());

    repo().stockIntegrity().resolveIntegrityIssue(first);

    open = repo().stockIntegrity().integrityIssues();
    ASSERT_EQ(open.size(), seededIssues.size() + 1);
    EXPECT_EQ(open[0]["id"].integer(), second);
    EXPECT_EQ(db().scalar("SELECT resolved_at FROM integrity_issues WHERE id = ?", {first}).text(),
              "2026-01-01 00:00:00");
    const std::optional<SqlRow> audit = db().queryOne("SELECT * FROM audit_log WHERE entity = 'integrity_issue'");
    ASSERT_TRUE(audit);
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
    EXPECT_EQ(count("audit_log"), audits);
}

}  // namespace
}  // namespace kavro
