#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "domain/reports/abc_row.h"
#include "domain/reports/report_summary.h"
#include "domain/reports/slow_mover.h"
#include "domain/reports/stock_discrepancy.h"
#include "domain/reports/turnover_row.h"

namespace kavro {

class DatabaseService;
class SqliteConnection;

// The sales analyses read over years of data: the period summary, the products that do not sell,
// the ABC analysis and the stock turnover. Read-only; rows of every store and warehouse count.
class ReportsRepository {
public:
    explicit ReportsRepository(DatabaseService& database);

    // Sales and returns of the local days from first to last, the ten best sellers among the
    // sales not returned, and the stock as it stands now (its value as stockValue() gives it), with
    // the first `listedLowStock` products running low (all of them by default) and their count.
    ReportSummary reportSummary(Instant from, Instant to,
                                std::size_t listedLowStock = std::numeric_limits<std::size_t>::max());
    // The summary's sales and returns figures alone, by the same queries, the stock and best-seller
    // parts left empty: for callers that need only the net sales, such as the profit report.
    ReportSummary salesAndReturns(Instant from, Instant to);
    // Active products in stock that sold nothing in the 60 days before now, by name.
    std::vector<SlowMover> slowMovers();
    // The same slow movers' first `listed` rows, how many there are and the value of their stock:
    // the others are counted as they are read and not kept.
    struct SlowMoverSummary {
        std::vector<SlowMover> rows;
        std::size_t count = 0;
        Money stockValue = Money::zero;
    };
    SlowMoverSummary slowMoverSummary(std::size_t listed);
    // The period's sale lines by product and name (returned sales included), highest revenue first.
    std::vector<AbcRow> abcAnalysis(Instant from, Instant to);
    // The same analysis's first `listed` rows and how many rows fall in each class ("A", "B", "C"):
    // the others are classed as they are read and not kept.
    struct AbcSummary {
        std::vector<AbcRow> rows;
        std::map<std::string, std::size_t> counts;
    };
    AbcSummary abcSummary(Instant from, Instant to, std::size_t listed);
    // Opening, incoming and outgoing quantities of every active product, by name; the whole
    // history when from is absent.
    std::vector<TurnoverRow> turnoverReport(std::optional<Instant> from, Instant to);
    // The same turnover without its rows, for a page that shows a screenful of them: every row's
    // product in the report's order, those of the rows that are not empty, and the sums of the
    // rows' opening and closing values; with, from the same pass over the journal, the products
    // whose card stock differs from it, as StockIntegrityRepository::checkStockIntegrity lists
    // them: the first `listedDiscrepancies` of them and how many there are.
    struct TurnoverOutline {
        std::vector<std::int64_t> ids;
        std::vector<std::int64_t> movingIds;
        Money openingValue = Money::zero;
        Money closingValue = Money::zero;
        std::vector<StockDiscrepancy> discrepancies;
        std::size_t discrepancyCount = 0;
    };
    TurnoverOutline turnoverOutline(std::optional<Instant> from, Instant to,
                                    std::size_t listedDiscrepancies = std::numeric_limits<std::size_t>::max());
    // The report's rows of these products, in the order given; a product no longer there is left out.
    std::vector<TurnoverRow> turnoverRows(std::optional<Instant> from, Instant to,
                                          const std::vector<std::int64_t>& ids);
    // What the active goods in stock are worth now: each product's stock at its average cost,
    // rounded to the kopeck per product. The same goods are valued so on the stock page's
    // turnover, whose closing value for a period ending today is this figure.
    Money stockValue();

private:
    SqliteConnection& _db();
    AbcSummary _abc(const Period& period, std::size_t listed);
    // Every slow mover with its product's id, in the products' order.
    void _forEachSlowMover(const std::function<void(std::int64_t, SlowMover::Fields&&)>& visit);
    ReportSummary::Fields _salesAndReturns(const Period& period);
    std::vector<TopProduct> _bestSellers(const Period& period);

    DatabaseService& database_;
    AppClock clock_;
};

}  // namespace kavro
