#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "core/time/period.h"
#include "data/repositories/reports/reports_repository.h"
#include "domain/models/product.h"
#include "domain/reports/stock_discrepancy.h"
#include "domain/reports/turnover_row.h"
#include "domain/stock/batch.h"
#include "domain/stock/costing_method.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// The stock page's figures: the turnover of a period (from the first of the month the view model
// was made in to that moment, whole days), the products whose card stock and journal disagree,
// the open integrity issues and the batches about to expire; with reconciliation, resolving an
// issue and the look-ups of a product's batches and of a barcode's products. The figures are read
// off the UI thread; the writes go through the repository here, then everything is read again.
// Of the turnover, which has a row per product, only its order, its totals and the few pages of
// rows on screen are held: a page further on is read when it is first shown.
class StockViewModel : public QObject {
    Q_OBJECT
public:
    template <class T>
    using List = std::shared_ptr<const std::vector<T>>;

    // Turnover rows read at a time, and the most pages of them held at once.
    static constexpr int pageSize = 100;
    static constexpr std::size_t heldPages = 4;

    StockViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    Instant start() const { return start_; }
    Instant end() const { return end_; }
    bool onlyWithMovement() const { return onlyWithMovement_; }
    // While a load is on its way; the figures shown are those of the load before.
    bool loading() const { return loading_; }
    // Whether figures have arrived at all: until then there is nothing to call empty.
    bool loaded() const { return loaded_; }
    // Why the last load failed, as the user reads it; empty once a load has succeeded.
    const std::string& loadError() const { return loadError_; }

    // The turnover's rows: all of them, or those that are not empty while the filter is on.
    int turnoverCount() const;
    // The row at that place, read with its page when that is not held. Database errors pass.
    TurnoverRow turnoverRow(int index);
    // The sums of the rows' opening and closing values (empty rows add nothing).
    Money openingValue() const { return outline_->openingValue; }
    Money closingValue() const { return outline_->closingValue; }

    // The first listedDiscrepancies products whose card stock and journal differ, by name, and
    // how many differ in all: a file gone wrong may hold a great many.
    static constexpr std::size_t listedDiscrepancies = 50;
    const List<StockDiscrepancy>& discrepancies() const { return discrepancies_; }
    std::size_t discrepancyCount() const { return discrepancyCount_; }
    // The open issues, newest first: "id", "kind" and "details" among their columns.
    const List<SqlRow>& issues() const { return issues_; }
    const List<Batch>& expiring() const { return expiring_; }
    bool hasProblems() const { return discrepancyCount_ > 0 || !issues_->empty(); }
    // Read from the settings at each call, so a change on the settings page shows at once.
    CostingMethod costingMethod();

    // Reads the figures off the UI thread, then assigns them together and notifies once; a
    // failure keeps the figures before and notifies with its text in loadError.
    void load();
    void setPeriod(Instant firstDay, Instant lastDay);
    // Nothing is read again but the first page of the other rows, when it is not held.
    void toggleOnlyWithMovement(bool on);
    // A refusal propagates before anything is reloaded.
    void reconcile(std::int64_t productId, const std::string& reason);
    void resolveIssue(std::int64_t issueId);
    std::vector<Batch> batchesOf(std::int64_t productId);
    std::vector<Product> productsWithBarcode(const std::string& barcode);

signals:
    void changed();

private:
    using Outline = ReportsRepository::TurnoverOutline;
    struct Page {
        bool moving;
        int number;
        std::vector<TurnoverRow> rows;
    };
    struct Figures {
        Instant first = 0;
        Instant last = 0;
        std::shared_ptr<const Outline> outline;
        std::vector<Page> pages;
        List<StockDiscrepancy> discrepancies;
        std::size_t discrepancyCount = 0;
        List<SqlRow> issues;
        List<Batch> expiring;
    };
    // Whole days: from the first day's start to the last day's end.
    static Figures read(KavroRepository& repository, Instant first, Instant last);
    // The page's rows of the outline, in its order.
    static Page readPage(KavroRepository& repository, const Outline& outline, Instant first, Instant last, bool moving,
                         int number);
    const std::vector<std::int64_t>& shownIds() const;

    KavroRepository& repository_;
    BackgroundReads& reads_;
    Instant start_;
    Instant end_;
    bool onlyWithMovement_ = true;
    bool loading_ = false;
    bool loaded_ = false;
    std::string loadError_;
    // Loads queued and not yet delivered; only the last one's figures are the current ones.
    int queued_ = 0;
    // The period the turnover held was read for, which later pages are read for too.
    Instant figuresFirst_ = 0;
    Instant figuresLast_ = 0;
    std::shared_ptr<const Outline> outline_;
    // The pages held, the one used last at the back.
    std::deque<Page> pages_;
    List<StockDiscrepancy> discrepancies_;
    std::size_t discrepancyCount_ = 0;
    List<SqlRow> issues_;
    List<Batch> expiring_;
};

}  // namespace kavro
