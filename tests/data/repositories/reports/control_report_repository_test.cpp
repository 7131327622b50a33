/*
 * Checks the control report that controlReport builds for a period, using ReportMonthFixture's
 * February. Each test may add rows with raw SQL, then calls report() or controlReport directly. It
 * compares the report's documents, employees, cash journal, stock journal, product list and
 * summary with values traced from the fixture. Lists are expected newest first, with the later id
 * first when times tie. Long lists are expected to hold only the first listedProducts or
 * listedJournalRows rows while still counting every row.
 */
#include "data/repositories/reports/control_report_repository.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/repositories/products/products_repository.h"
#include "data/repositories/report_month_fixture.h"
#include "data/repositories/reports/reports_repository.h"

namespace kavro {
namespace {

using test::rub;

class ControlReportTest : public test::ReportMonthFixture {
public:
    // Covers 1 to 29 February. The end is exclusive at the day after lastDay, as the tests show:
    // movements at 29.02 20:00 are counted, and one at 01.03 00:00 is not.
    ControlReport report() { return repo().controlReports().controlReport(firstDay(), lastDay()); }

    std::int64_t insertSupplier(const std::string& name) {
        db().execute("INSERT INTO suppliers (name) VALUES (?)", {name});
        return db().lastInsertRowid();
    }
    // Every movement is an 'out' with the same reason; only product, stored name, quantity and
    // time vary. A NULL product id stands for a deleted product.
    void insertMovement(SqlValue productId, const std::string& storedName, double qty, Instant when) {
        db().execute(
            "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, created_at) "
            "VALUES (?, ?, 'out', ?, 'Списание', ?)",
            {productId, storedName, qty, Period::formatForSql(when)});
    }
};

TEST_F(ControlReportTest, DocumentsOfThePeriodNewestFirstWithTheirStatus) {
    // This is the fixture's posted write-off. Its two added lines of -3 and 2 are expected as one
    // quantity of 5 pieces, by summing their sizes.
    const std::int64_t writeOff = count("SELECT id FROM documents WHERE type = 'writeoff' AND status = 'posted'");
    insertDocumentLine(writeOff, -3);
    insertDocumentLine(writeOff, 2);
    const std::int64_t supplier = insertSupplier("ООО Поставка");
    const std::int64_t receipt = insertDocument("receipt", "posted", rub(640), at(2, 27, 9), "Февраль", supplier);
    insertDocumentLine(receipt, 4.5);
    const std::int64_t cancelledReceipt = insertDocument("receipt", "cancelled", rub(300), at(2, 27, 8), "", supplier);
    insertDocumentLine(cancelledReceipt, 3);
    // Same second as the earlier receipt: the later id comes first.
    const std::int64_t twin = insertDocument("inventory", "draft", Money::zero, at(2, 26, 11));
    // Created before the period and cancelled within it: not the period's document.
    const std::int64_t old = insertDocument("writeoff", "cancelled", rub(5), at(1, 30, 12));
    // Selection goes by created_at. A cancelled_at inside February does not bring in a document
    // created on 30 January.
    db().execute("UPDATE documents SET cancelled_at = ? WHERE id = ?", {Period::formatForSql(at(2, 10, 12)), old});

    const std::vector<DocumentReportRow> rows = report().documents();
    struct Expected {
        std::int64_t id;
        const char* type;
        DocumentStatus status;
        const char* supplier;
        std::int64_t lines;
        std::vector<UnitQuantity> quantities;
        Money total;
    };
    // count reads back the ids of the fixture's cancelled write-off (3000 minor units) and its
    // receipt (100000).
    const std::int64_t cancelled = count("SELECT id FROM documents WHERE status = 'cancelled' AND total_minor = 3000");
    const std::int64_t goods = count("SELECT id FROM documents WHERE total_minor = 100000");
    // Traced order: 27.02 09:00, then 27.02 08:00, then two at 26.02 11:00 with the later twin
    // first, then 26.02 10:00, then 25.02 10:00. A document without a supplier shows an empty
    // supplier.
    const Expected expected[] = {
        {receipt, "receipt", DocumentStatus::posted, "ООО Поставка", 1, {{"шт", 4.5}}, rub(640)},
        // Listed with its full total and marked, so a printed report does not take it as goods that came in.
        {cancelledReceipt, "receipt", DocumentStatus::cancelled, "ООО Поставка", 1, {{"шт", 3}}, rub(300)},
        {twin, "inventory", DocumentStatus::draft, "", 0, {}, Money::zero},
        {goods, "receipt", DocumentStatus::posted, "", 0, {}, rub(1000)},
        {cancelled, "writeoff", DocumentStatus::cancelled, "", 0, {}, rub(30)},
        {writeOff, "writeoff", DocumentStatus::posted, "", 2, {{"шт", 5}}, rub(50)},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id(), expected[i].id);
        EXPECT_EQ(rows[i].type(), expected[i].type);
        EXPECT_EQ(rows[i].status(), expected[i].status);
        EXPECT_EQ(rows[i].supplier(), expected[i].supplier);
        EXPECT_EQ(rows[i].lines(), expected[i].lines);
        EXPECT_EQ(rows[i].quantities(), expected[i].quantities);
        EXPECT_EQ(rows[i].totalMoney(), expected[i].total);
    }
    EXPECT_EQ(rows[0].note(), "Февраль");
    EXPECT_EQ(rows[0].createdAt(), at(2, 27, 9));
    // The last row is the fixture's posted write-off, which carries its note.
    EXPECT_EQ(rows.back().note(), "Бой");
}

TEST_F(ControlReportTest, ADocumentsQuantitiesArePerUnitInTheOrderOfItsLines) {
    const std::int64_t cheese = addProduct("Сыр Российский весовой", rub(800), rub(500), 2);
    db().execute("UPDATE products SET unit = 'кг' WHERE id = ?", {cheese});
    // This local named count hides the fixture's count() for the rest of the test; the lambda
    // captures it as the document id.
    const std::int64_t count = insertDocument("inventory", "posted", Money::zero, at(2, 28, 9));
    const auto line = [&](SqlValue product, double qty) {
        db().execute("INSERT INTO document_items (document_id, product_id, name, qty) VALUES (?, ?, 'Строка', ?)",
                     {count, product, qty});
    };
    line(cheese, 0.5);
    line(cocoaId, 85);
    line(cheese, -0.05);  // a shortage counts by its size
    line(SqlValue(), 1);  // a product since deleted counts in pieces

    const std::vector<DocumentReportRow> rows = report().documents();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const DocumentReportRow& r) { return r.id() == count; });
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->lines(), 4);
    // Units appear in the order of their first line. кг is 0,5 + 0,05 = 0,55, then шт is 85 + 1 =
    // 86.
    EXPECT_EQ(it->quantities(), (std::vector<UnitQuantity>{{"кг", 0.55}, {"шт", 86}}));
}

TEST_F(ControlReportTest, EmployeesWithSalesNotReturnedHighestRevenueFirst) {
    // Boris's only sale was returned; a sale without an employee belongs to nobody's line.
    db().execute("INSERT INTO employees (name, pin, archived) VALUES ('Ушедший', 'x', 1)");
    const std::int64_t gone = db().lastInsertRowid();
    // Revenue 300000 and cost 100000 minor units give 3 000,00 revenue and 2 000,00 profit, which
    // ranks above Anna.
    db().execute(
        "INSERT INTO sales (total_minor, cost_total_minor, employee_id, created_at) VALUES (300000, 100000, ?, ?)",
        {gone, Period::formatForSql(at(2, 2, 12))});
    db().execute(
        "INSERT INTO sales (total_minor, cost_total_minor, employee_id, created_at) VALUES (500000, 0, NULL, ?)",
        {Period::formatForSql(at(2, 2, 13))});

    const ControlReport r = report();
    ASSERT_EQ(r.employees().size(), 2u);
    EXPECT_EQ(r.employees()[0].name(), "Ушедший");
    EXPECT_EQ(r.employees()[0].salesCount(), 1);
    EXPECT_EQ(r.employees()[0].revenueMoney(), rub(3000));
    EXPECT_EQ(r.employees()[0].profitMoney(), rub(2000));
    EXPECT_EQ(r.employees()[1].name(), "Анна Кассирова");
    EXPECT_EQ(r.employees()[1].salesCount(), 3);  // S1, S2, S4
    // Anna's revenue is 720 + 600 + 400 = 1 720,00. Her costs are 474 + 356 + 238 = 1 068,00, so
    // her profit is 652,00.
    EXPECT_EQ(r.employees()[1].revenueMoney(), rub(1720));
    EXPECT_EQ(r.employees()[1].profitMoney(), rub(652));
    // The returned S3 still counts in the summary, as do the two sales added here.
    EXPECT_EQ(r.summary().receiptCount(), 6);
    // 1 920,00 is 720 + 600 + 200 + 400 for S1 to S4.
    EXPECT_EQ(r.summary().salesRevenue(), rub(1920 + 3000 + 5000));
}

TEST_F(ControlReportTest, CashJournalOfThePeriodNewestFirst) {
    // A movement with no employee_id is expected to show an empty employee name.
    db().execute(
        "INSERT INTO cash_movements (type, amount_minor, note, created_at) VALUES ('deposit', 500, 'Без кассира', ?)",
        {"2024-02-16 07:00:00"});
    // A time that cannot be read keeps the row and shows when the report was built.
    db().execute("INSERT INTO cash_movements (type, amount_minor, created_at) VALUES ('surplus', 1, '2024-02-16 xx')");

    const std::vector<CashMovementReportRow> rows = report().cashMovements();
    struct Expected {
        const char* type;
        Money amount;
        const char* note;
        const char* employee;
    };
    // Ten rows are expected. The card-only S2 and the card rent add none, and the deleted
    // expense's -150,00 stays. Expenses appear as 'collection' with negative amounts, as do
    // refunds. Boris's sale keeps his name, while its refund is Anna's.
    const Expected expected[] = {
        {"sale", rub(150), "Продажа наличными", "Анна Кассирова"},
        {"surplus", test::kop(1), "", ""},
        {"deposit", test::kop(500), "Без кассира", ""},
        {"return", rub(-200), "Возврат по чеку №3", "Анна Кассирова"},
        {"sale", rub(200), "Продажа наличными", "Борис Продавцов"},
        {"collection", rub(-150), "Расход: Прочие расходы", "Анна Кассирова"},
        {"collection", rub(-100), "Расход: Коммунальные услуги", "Анна Кассирова"},
        {"return", rub(-90), "Возврат по чеку №1", "Анна Кассирова"},
        {"sale", rub(720), "Продажа наличными", "Анна Кассирова"},
        {"deposit", rub(2000), "Размен", "Анна Кассирова"},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].type(), expected[i].type);
        EXPECT_EQ(rows[i].amountMoney(), expected[i].amount);
        EXPECT_EQ(rows[i].note(), expected[i].note);
        EXPECT_EQ(rows[i].employee(), expected[i].employee);
    }
    EXPECT_EQ(rows[0].createdAt(), at(2, 20, 18));
    // The unreadable time shows as kMonthNow, the fixed clock, which is when the report was built.
    EXPECT_EQ(rows[1].createdAt(), kMonthNow);
    EXPECT_EQ(rows.back().createdAt(), at(2, 1, 9));
}

TEST_F(ControlReportTest, StockJournalNamesProductsAsTheyAreNow) {
    // The stored old name is expected to give way to the product's current name.
    insertMovement(cocoaId, "Какао (старое имя)", -2, at(2, 27, 12));
    insertMovement(SqlValue(), "Удалённый товар", 3, at(2, 27, 12));
    // With no product and an empty stored name, the report falls back to its own label.
    insertMovement(SqlValue(), "", -1, at(2, 28, 12));
    insertMovement(cocoaId, "Какао", -9, at(3, 1, 0));  // after the period

    const std::vector<StockMovementReportRow> rows = report().stockMovements();
    ASSERT_EQ(rows.size(), 3u);
    // 28.02 comes first. The two rows at 27.02 12:00 tie, and the later-inserted deleted product
    // leads.
    EXPECT_EQ(rows[0].product(), "Товар удалён");
    EXPECT_DOUBLE_EQ(rows[0].quantity(), -1);
    EXPECT_EQ(rows[1].product(), "Удалённый товар");
    EXPECT_DOUBLE_EQ(rows[1].quantity(), 3);
    EXPECT_EQ(rows[2].product(), "Какао");
    EXPECT_EQ(rows[2].unit(), "шт");
    EXPECT_EQ(rows[0].unit(), "шт") << "a deleted product counts in pieces";
    EXPECT_EQ(rows[2].type(), "out");
    EXPECT_EQ(rows[2].reason(), "Списание");
    EXPECT_EQ(rows[2].createdAt(), at(2, 27, 12));
}

TEST_F(ControlReportTest, QuietPeriodHasEmptyListsAndTheWholeProductList) {
    // 1 to 5 January precede every fixture row, so the period's lists are empty.
    const Instant from = at(1, 1, 0);
    const Instant to = at(1, 5, 0);
    const ControlReport r = repo().controlReports().controlReport(from, to);
    EXPECT_EQ(r.from(), from);
    EXPECT_EQ(r.to(), to);
    EXPECT_TRUE(r.documents().empty());
    EXPECT_TRUE(r.employees().empty());
    EXPECT_TRUE(r.cashMovements().empty());
    EXPECT_TRUE(r.stockMovements().empty());
    EXPECT_EQ(r.summary().salesRevenue(), Money::zero);
    // The product count and the low-stock list describe the shop now, whatever the period.
    EXPECT_EQ(r.summary().productCount(), 8);
    EXPECT_EQ(r.summary().lowStock().size(), 2u);

    std::vector<std::string> names;
    for (const Product& p : r.products()) names.push_back(p.name());
    std::vector<std::string> listed;
    for (const Product& p : repo().products().listProducts()) listed.push_back(p.name());
    // The report's products come in listProducts order.
    EXPECT_EQ(names, listed);
    EXPECT_EQ(names.size(), 8u);
}

TEST_F(ControlReportTest, ReadingLeavesNoTransactionOpenAndWorksInsideOne) {
    const ControlReport outside = repo().controlReports().controlReport(firstDay(), lastDay());
    // A transaction left open would refuse the next write's own.
    EXPECT_TRUE(db().autocommit());
    db().exec("BEGIN");
    const ControlReport inside = repo().controlReports().controlReport(firstDay(), lastDay());
    // The caller's transaction stays the caller's.
    EXPECT_FALSE(db().autocommit());
    db().exec("ROLLBACK");
    // Both reads see the same rows, since nothing was written between them.
    EXPECT_EQ(inside.stockMovements().size(), outside.stockMovements().size());
    EXPECT_EQ(inside.products().size(), outside.products().size());
    EXPECT_EQ(inside.summary().receiptCount(), outside.summary().receiptCount());
}

// A big shop's month runs to hundreds of thousands of journal rows: the report holds the first
// ones of each long list, as many as are ever shown or printed, and counts them all.
TEST_F(ControlReportTest, LongListsHoldTheirFirstRowsAndCountTheRest) {
    // Adding as many products as are listed makes the total exceed the limit, since the fixture
    // already has products.
    const std::size_t extraProducts = ControlReport::listedProducts;
    // All inserts share one transaction, committed before the report reads.
    db().exec("BEGIN");
    for (std::size_t i = 0; i < extraProducts; ++i) {
        db().execute("INSERT INTO products (name, price_minor, stock) VALUES (?, 100, 1)",
                     {"Товар " + std::to_string(1000 + i)});
    }
    const std::size_t extraMovements = ControlReport::listedJournalRows + 5;
    for (std::size_t i = 0; i < extraMovements; ++i) {
        // Each pair of rows is one second later than the last, from 29.02 20:00, still inside the
        // period.
        insertMovement(cocoaId, "", 1, at(2, 29, 20) + static_cast<Instant>(i));
        db().execute("INSERT INTO cash_movements (type, amount_minor, note, created_at) VALUES ('deposit', 100, ?, ?)",
                     {std::to_string(i), Period::formatForSql(at(2, 29, 20) + static_cast<Instant>(i))});
    }
    db().exec("COMMIT");
    // productCount is expected to count only products with archived = 0.
    const std::size_t products = static_cast<std::size_t>(count("SELECT COUNT(*) FROM products WHERE archived = 0"));
    const Period period = Period::days(firstDay(), lastDay());
    // Counts rows in the same half-open range the period gives SQL, to compare with the report's
    // totals.
    const auto inPeriod = [&](const char* table) {
        return db()
            .scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE created_at >= ? AND created_at < ?",
                    {period.sqlStart(), period.sqlEnd()})
            .integer();
    };

    const ControlReport r = report();
    EXPECT_EQ(r.productCount(), products);
    ASSERT_EQ(r.products().size(), ControlReport::listedProducts);
    const std::vector<Product> listed = repo().products().listProducts();
    // The held products are the first ones of listProducts, in its order.
    for (std::size_t i = 0; i < r.products().size(); ++i) EXPECT_EQ(r.products()[i].id(), listed[i].id());

    EXPECT_EQ(r.stockMovementCount(), static_cast<std::size_t>(inPeriod("stock_movements")));
    EXPECT_EQ(r.cashMovementCount(), static_cast<std::size_t>(inPeriod("cash_movements")));
    ASSERT_EQ(r.stockMovements().size(), ControlReport::listedJournalRows);
    ASSERT_EQ(r.cashMovements().size(), ControlReport::listedJournalRows);
    // Newest first: the last movement inserted heads both journals.
    EXPECT_EQ(r.cashMovements().front().note(), std::to_string(extraMovements - 1));
    EXPECT_EQ(r.stockMovements().front().createdAt(), at(2, 29, 20) + static_cast<Instant>(extraMovements - 1));
}

TEST_F(ControlReportTest, TheSummaryCanListTheFirstProductsRunningLowAndCountThemAll) {
    // The default call lists both low-stock products, and their order is the reference for the
    // capped calls.
    const std::vector<Product> all = report().summary().lowStock();
    ASSERT_EQ(all.size(), 2u);
    // The third argument caps the listed low-stock products: 0, 1 and 5 give 0, 1 and 2, while the
    // count stays 2.
    for (const std::size_t listed : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(listed);
        const ReportSummary summary = repo().controlReports().controlReport(firstDay(), lastDay(), listed).summary();
        EXPECT_EQ(summary.lowStockCount(), all.size());
        ASSERT_EQ(summary.lowStock().size(), std::min(listed, all.size()));
        for (std::size_t i = 0; i < summary.lowStock().size(); ++i) {
            EXPECT_EQ(summary.lowStock()[i].id(), all[i].id());
        }
    }
}

}  // namespace
}  // namespace kavro
