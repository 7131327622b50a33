/*
 * Builds the control report for a period: the first page of active products with their total, the
 * period's documents with per-unit quantities, sales per employee, the newest cash and stock
 * journal rows, and the shared report summary. controlReport lists products first and only then
 * opens one read transaction, so every later section reads the same snapshot. Each section runs
 * through eachRow, which binds the period's start and end and a row limit. The journals are capped
 * at ControlReport::listedJournalRows rows, and a separate COUNT runs only when a journal reaches
 * that cap.
 */
#include "data/repositories/reports/control_report_repository.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/sql/sql_value.h"
#include "core/time/app_clock.h"
#include "data/db/read_transaction.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/shared/summed_kopecks.h"
#include "data/services/database/database_service.h"
#include "domain/models/document_status.h"
#include "domain/reports/unit_quantity.h"

namespace kavro {

namespace {

// A stored time for a report row; an unreadable one does not fail the report but shows the time
// the report was built.
Instant dateTimeOf(const SqlValue& value, Instant builtAt) { return Period::parseSql(value).value_or(builtAt); }

// A NULL or non-numeric value counts as 0.0 instead of failing the report.
double realOf(const SqlValue& value) { return value.toDouble().value_or(0.0); }

// The period's rows of one statement, read by column position, at most `limit` of them. Newest
// first is the created_at index read backwards, the id breaking ties within a second.
template <typename Build>
void eachRow(SqliteConnection& db, const std::string& sql, const Period& period, Build&& build,
             std::int64_t limit = -1) {
    // LIMIT ?3 is appended to every statement, so the SQL passed in must end where a LIMIT may
    // follow. The default limit of -1 means no upper bound in SQLite.
    SqliteStatement statement = db.prepare(sql + " LIMIT ?3");
    // The two plain placeholders of each statement take positions 1 and 2 in order, so every
    // statement must filter created_at with exactly those two before the appended ?3.
    statement.bindAll({period.sqlStart(), period.sqlEnd(), limit});
    while (statement.step()) build(statement);
}

// How many rows of a journal fall in the period: the created_at index alone.
std::size_t countOf(SqliteConnection& db, const char* table, const Period& period) {
    // The range is half-open: a row stamped exactly at the period's end falls in the next period.
    const SqlValue count =
        db.scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE created_at >= ? AND created_at < ?",
                  {period.sqlStart(), period.sqlEnd()});
    // An unreadable count is taken as zero rows.
    return static_cast<std::size_t>(count.toInt().value_or(0));
}

// As a signed integer it binds as the SQL LIMIT and matches eachRow's parameter type.
constexpr auto kListedJournalRows = static_cast<std::int64_t>(ControlReport::listedJournalRows);

}  // namespace

ControlReportRepository::ControlReportRepository(DatabaseService& database, ReportsRepository& reports,
                                                 ProductsRepository& products)
    : database_(database), reports_(reports), products_(products) {}

SqliteConnection& ControlReportRepository::_db() { return database_.db(); }

ControlReport ControlReportRepository::controlReport(Instant from, Instant to, std::size_t listedLowStock) {
    const Period period = Period::days(from, to);
    // The product list first: bringing its search index in step may attach or write the index
    // file, which cannot happen inside the read transaction the rest shares.
    ProductPage products =
        products_.listProductsPage(false, {}, 0, static_cast<std::int64_t>(ControlReport::listedProducts));
    SqliteConnection& db = _db();
    // Held until the report is returned. The product page above is outside it, so its rows and
    // total may predate a change the rest of the report sees.
    const ReadTransaction read(db);
    std::vector<DocumentReportRow> documents = _documents(period);
    std::vector<EmployeePerformance> employees = _employees(period);
    std::vector<CashMovementReportRow> cash = _cashMovements(period);
    std::vector<StockMovementReportRow> stock = _stockMovements(period);
    // The summary is read inside the same transaction, so its totals agree with the rows listed
    // above.
    ReportSummary summary = reports_.reportSummary(from, to, listedLowStock);
    // A journal shorter than the report's share of it is counted by its rows.
    const std::size_t cashCount =
        cash.size() < ControlReport::listedJournalRows ? cash.size() : countOf(db, "cash_movements", period);
    // Say the cap is 200. If 37 rows come back, 37 is the whole journal and no query runs. If 200
    // come back there may be more, so COUNT(*) gives the real number.
    const std::size_t stockCount =
        stock.size() < ControlReport::listedJournalRows ? stock.size() : countOf(db, "stock_movements", period);
    // The product total comes from listProductsPage, which always asks for the total.
    return ControlReport({
        .from = from,
        .to = to,
        .summary = std::move(summary),
        .products = std::move(products.products),
        .documents = std::move(documents),
        .employees = std::move(employees),
        .cashMovements = std::move(cash),
        .stockMovements = std::move(stock),
        .productCount = static_cast<std::size_t>(products.total),
        .cashMovementCount = cashCount,
        .stockMovementCount = stockCount,
    });
}

// Two passes over the period's documents: the per-unit quantities are collected into a map first,
// then each listed row takes its entry. Documents are not capped.
std::vector<DocumentReportRow> ControlReportRepository::_documents(const Period& period) {
    // The fallback time for any created_at that cannot be parsed.
    const Instant now = AppClock().now();
    // The lines' quantities per document and unit, the units in the order of their first line:
    // 85 шт and 0,45 кг are two figures, not 85,45 of anything.
    std::map<std::int64_t, std::vector<UnitQuantity>> quantities;
    // Lines whose product was deleted have a NULL unit through the LEFT JOIN and are counted as
    // шт. ABS counts negative quantities by size, e.g. lines of −3 and 5 шт give 8 шт.
    eachRow(_db(),
            "SELECT di.document_id, COALESCE(p.unit, 'шт') AS unit, TOTAL(ABS(di.qty)) "
            "FROM documents d JOIN document_items di ON di.document_id = d.id "
            "LEFT JOIN products p ON p.id = di.product_id "
            "WHERE d.created_at >= ? AND d.created_at < ? "
            "GROUP BY di.document_id, COALESCE(p.unit, 'шт') ORDER BY di.document_id, MIN(di.id)",
            period, [&](const SqliteStatement& row) {
                // An unreadable document id is grouped under 0.
                quantities[row.column(0).toInt().value_or(0)].push_back(
                    UnitQuantity{.unit = row.text(1), .quantity = realOf(row.column(2))});
            });
    std::vector<DocumentReportRow> rows;
    eachRow(
        _db(),
        // Driven by the created_at index; the lines are counted per listed document.
        "SELECT d.id, d.type, d.created_at, sup.name, d.note, "
        "(SELECT COUNT(*) FROM document_items di WHERE di.document_id = d.id), d.total_minor, d.status "
        "FROM documents d LEFT JOIN suppliers sup ON sup.id = d.supplier_id "
        "WHERE d.created_at >= ? AND d.created_at < ? ORDER BY d.created_at DESC, d.id DESC",
        period, [&](const SqliteStatement& row) {
            const std::int64_t id = row.column(0).toInt().value_or(0);
            // A document with no lines has no entry and gets an empty list of quantities.
            const auto perUnit = quantities.find(id);
            // The found vector is moved out of the map; nothing reads the map after this pass.
            rows.emplace_back(DocumentReportRow::Fields{
                .id = id,
                .type = row.text(1),
                .createdAt = dateTimeOf(row.column(2), now),
                .supplier = row.text(3),
                .note = row.text(4),
                .lines = row.column(5).toInt().value_or(0),
                .quantities = perUnit == quantities.end() ? std::vector<UnitQuantity>{} : std::move(perUnit->second),
                .totalMoney = Money::fromSql(row.column(6)),
                .status = DocumentStatus::parse(row.column(7)),
            });
        });
    return rows;
}

// Sales stay in the figures only while returned_at is NULL, and the inner join leaves out sales
// with no matching employee. Rows are sorted by revenue, highest first, with ties broken by name.
std::vector<EmployeePerformance> ControlReportRepository::_employees(const Period& period) {
    std::vector<EmployeePerformance> rows;
    eachRow(_db(),
            "SELECT e.name, COUNT(*), SUM(s.total_minor) AS revenue, SUM(s.total_minor - s.cost_total_minor) "
            "FROM sales s JOIN employees e ON e.id = s.employee_id "
            "WHERE s.created_at >= ? AND s.created_at < ? AND s.returned_at IS NULL "
            "GROUP BY e.id, e.name ORDER BY revenue DESC, e.name",
            period, [&](const SqliteStatement& row) {
                // The summed columns go through summedKopecks rather than Money::fromSql because
                // they are aggregates over many rows.
                rows.emplace_back(EmployeePerformance::Fields{
                    .name = row.text(0),
                    .salesCount = row.column(1).toInt().value_or(0),
                    .revenueMoney = summedKopecks(row.column(2)),
                    .profitMoney = summedKopecks(row.column(3)),
                });
            });
    return rows;
}

// Newest first and capped at the listed journal share; controlReport compares the row count to
// that cap to decide whether a full count is needed.
std::vector<CashMovementReportRow> ControlReportRepository::_cashMovements(const Period& period) {
    const Instant now = AppClock().now();
    std::vector<CashMovementReportRow> rows;
    eachRow(
        _db(),
        "SELECT c.created_at, c.type, c.amount_minor, c.note, e.name "
        "FROM cash_movements c LEFT JOIN employees e ON e.id = c.employee_id "
        "WHERE c.created_at >= ? AND c.created_at < ? ORDER BY c.created_at DESC, c.id DESC",
        period,
        [&](const SqliteStatement& row) {
            rows.emplace_back(CashMovementReportRow::Fields{
                .createdAt = dateTimeOf(row.column(0), now),
                .type = row.text(1),
                .amountMoney = Money::fromSql(row.column(2)),
                .note = row.text(3),
                .employee = row.text(4),
            });
        },
        kListedJournalRows);
    return rows;
}

// Capped like the cash journal. A movement whose product was deleted has no joined unit and shows
// шт.
std::vector<StockMovementReportRow> ControlReportRepository::_stockMovements(const Period& period) {
    const Instant now = AppClock().now();
    std::vector<StockMovementReportRow> rows;
    // The CASE gives NULL when the product is gone and the movement kept no name.
    eachRow(
        _db(),
        "SELECT m.created_at, "
        "CASE WHEN p.id IS NOT NULL THEN p.name WHEN m.product_name <> '' THEN m.product_name END, "
        "m.type, m.qty, m.reason, COALESCE(p.unit, 'шт') "
        "FROM stock_movements m LEFT JOIN products p ON p.id = m.product_id "
        "WHERE m.created_at >= ? AND m.created_at < ? ORDER BY m.created_at DESC, m.id DESC",
        period,
        [&](const SqliteStatement& row) {
            // The product's name now; for a deleted product the name the movement kept.
            rows.emplace_back(StockMovementReportRow::Fields{
                .createdAt = dateTimeOf(row.column(0), now),
                .product = row.isNull(1) ? std::string("Товар удалён") : row.text(1),
                .unit = row.text(5),
                .type = row.text(2),
                .quantity = realOf(row.column(3)),
                .reason = row.text(4),
            });
        },
        kListedJournalRows);
    return rows;
}

}  // namespace kavro
