#pragma once

// The bounds of the report benchmarks: bare statements prepared once and stepped to the end, and
// the reports' rows read by position into plain structs, which the reports benchmark and the
// reports view model's benchmark set their operations against.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/time/period.h"
#include "data/db/name_sort_keys.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "domain/reports/control_report.h"
#include "listing_order.h"

namespace kavro::bench {

// SQL texts with their parameters.
using Queries = std::vector<std::pair<std::string, std::vector<SqlValue>>>;

// Bare statements prepared once; each run steps every one of them to the end.
class BareQueries {
public:
    BareQueries(SqliteConnection& db, const Queries& queries) {
        for (const auto& [sql, params] : queries) {
            statements_.push_back(db.prepare(sql));
            params_.push_back(params);
        }
    }
    // Binds anew each time: a reset clears the parameters.
    void run() {
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            SqliteStatement& statement = statements_[i];
            statement.bindAll(params_[i]);
            while (statement.step()) benchmark::DoNotOptimize(statement.column(0));
            statement.reset();
        }
    }

private:
    std::vector<SqliteStatement> statements_;
    std::vector<std::vector<SqlValue>> params_;
};

// The period's sales and returns totals.
inline Queries salesAndReturnsQueries(const Period& period) {
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    return {
        {"SELECT COUNT(*), SUM(total_minor), SUM(cost_total_minor) FROM sales WHERE created_at >= ? AND created_at < ?",
         bounds},
        {"SELECT SUM(total_minor), SUM(cost_total_minor) FROM sale_returns WHERE created_at >= ? AND created_at < ?",
         bounds},
    };
}

// The summary's aggregates: sales and returns, the best sellers, the active products counted and
// the stock valued in one pass; with `lowStock`, the products running low read too (their id and
// stock), which counts them.
inline Queries summaryQueries(const Period& period, bool lowStock = true) {
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    Queries queries = salesAndReturnsQueries(period);
    queries.insert(queries.end(),
                   {
                       // The lines summed by name and product, each group read: the best sellers by name
                       // and unit come of them, the units of the few listed looked up.
                       {"SELECT si.name, si.product_id, TOTAL(si.qty), TOTAL(si.qty * si.price_minor) FROM sales s "
                        "CROSS JOIN sale_items si ON si.sale_id = s.id WHERE s.created_at >= ? AND s.created_at < ? "
                        "AND s.returned_at IS NULL GROUP BY si.name, si.product_id ORDER BY si.name, si.product_id",
                        bounds},
                       // The active products counted and their stock valued, each at its average cost rounded,
                       // in one pass.
                       {"SELECT COUNT(*), SUM(ROUND(avg_cost_minor * stock)) FROM products WHERE archived = 0", {}},
                       {"SELECT id, stock FROM products WHERE archived = 0 AND min_stock > 0 AND stock <= min_stock "
                        "ORDER BY stock, name",
                        {}},
                   });
    if (!lowStock) queries.erase(queries.begin() + 4);
    return queries;
}

// The rows of one statement prepared once, each read by position into a plain struct and kept:
// the least a list of records costs.
template <typename Row>
class PlainRows {
public:
    using Read = std::function<Row(const SqliteStatement&)>;
    PlainRows(SqliteConnection& db, const std::string& sql, std::vector<SqlValue> params, Read read)
        : statement_(db.prepare(sql)), params_(std::move(params)), read_(std::move(read)) {}
    std::vector<Row> run() {
        statement_.bindAll(params_);
        std::vector<Row> rows;
        while (statement_.step()) rows.push_back(read_(statement_));
        statement_.reset();
        return rows;
    }

private:
    SqliteStatement statement_;
    std::vector<SqlValue> params_;
    Read read_;
};

inline std::int64_t integerAt(const SqliteStatement& row, int column) { return row.column(column).toInt().value_or(0); }
inline double realAt(const SqliteStatement& row, int column) { return row.column(column).toDouble().value_or(0.0); }

// The first `limit` active products in listing order (all by default): the search index's order
// joined to the products.
inline PlainRows<PlainProduct> activeProducts(SqliteConnection& db, std::int64_t limit = -1) {
    return PlainRows<PlainProduct>(
        db, std::string("SELECT ") + kProductRowColumns + kListingInOrder, {0, limit, 0}, [](const SqliteStatement& r) {
            return PlainProduct{integerAt(r, 0),  r.text(1),        r.text(2),        r.text(3),     r.text(4),
                                r.text(5),        integerAt(r, 6),  integerAt(r, 7),  realAt(r, 8),  realAt(r, 9),
                                integerAt(r, 10), integerAt(r, 11), integerAt(r, 12), realAt(r, 13), r.text(14),
                                r.text(15),       r.text(16)};
        });
}

// The products running low in the summary's order, every column a Product holds read.
inline PlainRows<PlainProduct> lowStockProducts(SqliteConnection& db) {
    return PlainRows<PlainProduct>(
        db,
        std::string("SELECT ") + kProductRowColumns +
            " FROM products p WHERE p.archived = 0 AND p.min_stock > 0 AND p.stock <= p.min_stock "
            "ORDER BY p.stock, p.name, p.id",
        {}, [](const SqliteStatement& r) {
            return PlainProduct{integerAt(r, 0),  r.text(1),        r.text(2),        r.text(3),     r.text(4),
                                r.text(5),        integerAt(r, 6),  integerAt(r, 7),  realAt(r, 8),  realAt(r, 9),
                                integerAt(r, 10), integerAt(r, 11), integerAt(r, 12), realAt(r, 13), r.text(14),
                                r.text(15),       r.text(16)};
        });
}

struct PlainDocument {
    std::int64_t id;
    std::string type, createdAt, supplier, note;
    std::int64_t lines;
    double quantity;
    std::int64_t total;
    std::string status;
};
struct PlainEmployee {
    std::string name;
    std::int64_t sales, revenue, profit;
};
struct PlainCash {
    std::string createdAt, type;
    std::int64_t amount;
    std::string note, employee;
};
struct PlainMovement {
    std::string createdAt, product, type;
    double quantity;
    std::string reason;
};

// The control report's rows read into plain structs, the times left as stored: its lists by the
// statements that give them, the summary's aggregates, the first active products in listing order
// and the two journals' first rows, with the counts of all three, in one read transaction.
class PlainControlReport {
public:
    PlainControlReport(SqliteConnection& db, const Period& period)
        : db_(db),
          summary_(db, summaryQueries(period)),
          counts_(db,
                  {{kListingCount, {0}},
                   {"SELECT COUNT(*) FROM cash_movements WHERE created_at >= ? AND created_at < ?", bounds(period)},
                   {"SELECT COUNT(*) FROM stock_movements WHERE created_at >= ? AND created_at < ?", bounds(period)}}),
          products_(activeProducts(db, static_cast<std::int64_t>(ControlReport::listedProducts))),
          documents_(db,
                     "SELECT d.id, d.type, d.created_at, sup.name, d.note, "
                     "(SELECT COUNT(*) FROM document_items di WHERE di.document_id = d.id), "
                     "(SELECT TOTAL(ABS(di.qty)) FROM document_items di WHERE di.document_id = d.id), d.total_minor, "
                     "d.status FROM documents d LEFT JOIN suppliers sup ON sup.id = d.supplier_id "
                     "WHERE d.created_at >= ? AND d.created_at < ? ORDER BY d.created_at DESC, d.id DESC",
                     bounds(period),
                     [](const SqliteStatement& r) {
                         return PlainDocument{integerAt(r, 0), r.text(1),    r.text(2),       r.text(3), r.text(4),
                                              integerAt(r, 5), realAt(r, 6), integerAt(r, 7), r.text(8)};
                     }),
          employees_(db,
                     "SELECT e.name, COUNT(*), SUM(s.total_minor) AS revenue, SUM(s.total_minor - s.cost_total_minor) "
                     "FROM sales s JOIN employees e ON e.id = s.employee_id "
                     "WHERE s.created_at >= ? AND s.created_at < ? AND s.returned_at IS NULL "
                     "GROUP BY e.id, e.name ORDER BY revenue DESC, e.name",
                     bounds(period),
                     [](const SqliteStatement& r) {
                         return PlainEmployee{r.text(0), integerAt(r, 1), integerAt(r, 2), integerAt(r, 3)};
                     }),
          cash_(db,
                "SELECT c.created_at, c.type, c.amount_minor, c.note, e.name "
                "FROM cash_movements c LEFT JOIN employees e ON e.id = c.employee_id "
                "WHERE c.created_at >= ? AND c.created_at < ? ORDER BY c.created_at DESC, c.id DESC LIMIT 500",
                bounds(period),
                [](const SqliteStatement& r) {
                    return PlainCash{r.text(0), r.text(1), integerAt(r, 2), r.text(3), r.text(4)};
                }),
          movements_(
              db,
              "SELECT m.created_at, COALESCE(p.name, NULLIF(m.product_name, ''), 'Товар удалён'), m.type, m.qty, "
              "m.reason FROM stock_movements m LEFT JOIN products p ON p.id = m.product_id "
              "WHERE m.created_at >= ? AND m.created_at < ? ORDER BY m.created_at DESC, m.id DESC LIMIT 500",
              bounds(period), [](const SqliteStatement& r) {
                  return PlainMovement{r.text(0), r.text(1), r.text(2), realAt(r, 3), r.text(4)};
              }) {}

    void run() {
        db_.exec("BEGIN");
        benchmark::DoNotOptimize(products_.run());
        benchmark::DoNotOptimize(documents_.run());
        benchmark::DoNotOptimize(employees_.run());
        benchmark::DoNotOptimize(cash_.run());
        benchmark::DoNotOptimize(movements_.run());
        summary_.run();
        counts_.run();
        db_.exec("COMMIT");
    }

private:
    static std::vector<SqlValue> bounds(const Period& period) { return {period.sqlStart(), period.sqlEnd()}; }

    SqliteConnection& db_;
    BareQueries summary_;
    BareQueries counts_;
    PlainRows<PlainProduct> products_;
    PlainRows<PlainDocument> documents_;
    PlainRows<PlainEmployee> employees_;
    PlainRows<PlainCash> cash_;
    PlainRows<PlainMovement> movements_;
};

struct PlainStock {
    std::int64_t id;
    std::string name;
    double stock;
    std::string unit;
    std::int64_t avgCost;
    std::string lastSold;
};

// Rows and the positions that put them in name order, by the names' collation keys made once into
// one buffer, equal names by id: the least an ordered list of names costs.
template <typename Rows>
std::vector<std::size_t> inNameOrder(const NameSortKeys& keys, const Rows& rows) {
    struct Entry {
        std::size_t keyAt, keyLength;
        std::int64_t id;
        std::size_t row;
    };
    std::string buffer;
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t at = buffer.size();
        keys.appendTo(buffer, rows[i].name);
        entries.push_back({at, buffer.size() - at, rows[i].id, i});
    }
    const auto keyOf = [&](const Entry& e) { return std::string_view(buffer).substr(e.keyAt, e.keyLength); };
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        const int byKey = keyOf(x).compare(keyOf(y));
        return byKey != 0 ? byKey < 0 : x.id < y.id;
    });
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (const Entry& e : entries) order.push_back(e.row);
    return order;
}

// What any answer from the stored last-sale times must do for the slow movers: look for lines
// whose quantities may not add up (none in a seeded shop, read through their partial index),
// read the active products in stock not sold since the cut-off, each into a plain struct, and
// put them in name order.
class SlowMoversBound {
public:
    SlowMoversBound(SqliteConnection& db, const std::string& cutoff)
        : db_(db),
          oddLines_(db,
                    "SELECT DISTINCT product_id FROM sale_items WHERE qty <= 0 OR typeof(qty) NOT IN ('integer', "
                    "'real')",
                    {}, [](const SqliteStatement& r) { return integerAt(r, 0); }),
          products_(db,
                    "SELECT id, name, stock, unit, avg_cost_minor, last_sold_at FROM products "
                    "WHERE archived = 0 AND stock > 0 AND (last_sold_at IS NULL OR last_sold_at < ?)",
                    {cutoff}, [](const SqliteStatement& r) {
                        return PlainStock{integerAt(r, 0), r.text(1),       realAt(r, 2),
                                          r.text(3),       integerAt(r, 4), r.text(5)};
                    }) {}
    // Without `ordered`, the rows are left as read: what the order costs shows beside it.
    void run(bool ordered) {
        db_.exec("BEGIN");
        benchmark::DoNotOptimize(oddLines_.run());
        const std::vector<PlainStock> rows = products_.run();
        db_.exec("COMMIT");
        if (ordered) benchmark::DoNotOptimize(inNameOrder(keys_, rows));
        benchmark::DoNotOptimize(rows);
    }

private:
    SqliteConnection& db_;
    PlainRows<std::int64_t> oddLines_;
    PlainRows<PlainStock> products_;
    const NameSortKeys keys_;
};

// The period's sales as the reports list them: every row read by position (what a Sale holds),
// newest first, the first `listed` kept and the rest counted and totalled.
class NewestSalesBound {
public:
    NewestSalesBound(SqliteConnection& db, const Period& period, std::size_t listed)
        : statement_(db.prepare("SELECT id, total_minor, cost_total_minor, payment_method, change_due_minor, "
                                "created_at, returned_at FROM sales WHERE created_at >= ? AND created_at < ? "
                                "ORDER BY id DESC")),
          params_{period.sqlStart(), period.sqlEnd()},
          listed_(listed) {}
    void run() {
        struct Row {
            std::int64_t id, total, cost;
            std::string method;
            std::int64_t change;
            std::string createdAt, returnedAt;
        };
        std::vector<Row> kept;
        std::int64_t count = 0;
        std::int64_t total = 0;
        statement_.bindAll(params_);
        while (statement_.step()) {
            ++count;
            total += integerAt(statement_, 1);
            if (kept.size() < listed_) {
                kept.push_back({integerAt(statement_, 0), integerAt(statement_, 1), integerAt(statement_, 2),
                                statement_.text(3), integerAt(statement_, 4), statement_.text(5), statement_.text(6)});
            }
        }
        statement_.reset();
        benchmark::DoNotOptimize(kept);
        benchmark::DoNotOptimize(count + total);
    }

private:
    SqliteStatement statement_;
    std::vector<SqlValue> params_;
    std::size_t listed_;
};

// The ABC analysis as the reports keep it: the period's lines grouped by product and name, by
// revenue, every group's figures read and classed, the names of the first `listed` kept.
class AbcBound {
public:
    AbcBound(SqliteConnection& db, const Period& period, std::size_t listed)
        : statement_(db.prepare("SELECT si.name, TOTAL(si.qty), TOTAL(si.qty * si.price_minor) AS revenue, "
                                "TOTAL(si.qty * (si.price_minor - si.cost_minor)) FROM sales s "
                                "CROSS JOIN sale_items si ON si.sale_id = s.id "
                                "WHERE s.created_at >= ? AND s.created_at < ? "
                                "GROUP BY si.product_id, si.name ORDER BY revenue DESC, si.name, si.product_id")),
          params_{period.sqlStart(), period.sqlEnd()},
          listed_(listed) {}
    void run() {
        std::vector<std::string> names;
        std::vector<double> revenues;
        double total = 0;
        statement_.bindAll(params_);
        while (statement_.step()) {
            if (names.size() < listed_) names.push_back(statement_.text(0));
            revenues.push_back(realAt(statement_, 2));
            total += revenues.back();
            benchmark::DoNotOptimize(realAt(statement_, 1) + realAt(statement_, 3));
        }
        statement_.reset();
        double cumulative = 0;
        std::size_t classes[3] = {0, 0, 0};
        for (const double revenue : revenues) {
            ++classes[cumulative < 80 ? 0 : cumulative < 95 ? 1 : 2];
            cumulative += revenue / total * 100.0;
        }
        benchmark::DoNotOptimize(names);
        benchmark::DoNotOptimize(classes);
    }

private:
    SqliteStatement statement_;
    std::vector<SqlValue> params_;
    std::size_t listed_;
};

}  // namespace kavro::bench
