#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "core/time/period.h"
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
class StockViewModel : public QObject {
    Q_OBJECT
public:
    template <class T>
    using List = std::shared_ptr<const std::vector<T>>;

    StockViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    Instant start() const { return start_; }
    Instant end() const { return end_; }
    bool onlyWithMovement() const { return onlyWithMovement_; }
    // While a load is on its way; the figures shown are those of the load before.
    bool loading() const { return loading_; }

    // Every row of the period, or only those that are not empty while the filter is on.
    const List<TurnoverRow>& turnover() const { return onlyWithMovement_ ? moving_ : turnover_; }
    const List<StockDiscrepancy>& discrepancies() const { return discrepancies_; }
    // The open issues, newest first: "id", "kind" and "details" among their columns.
    const List<SqlRow>& issues() const { return issues_; }
    const List<Batch>& expiring() const { return expiring_; }
    bool hasProblems() const { return !discrepancies_->empty() || !issues_->empty(); }
    // Read from the settings at each call, so a change on the settings page shows at once.
    CostingMethod costingMethod();

    // Reads the four lists off the UI thread, then assigns them together and notifies once.
    void load();
    void setPeriod(Instant firstDay, Instant lastDay);
    // Nothing is read again: both lists are kept.
    void toggleOnlyWithMovement(bool on);
    // A refusal propagates before anything is reloaded.
    void reconcile(std::int64_t productId, const std::string& reason);
    void resolveIssue(std::int64_t issueId);
    std::vector<Batch> batchesOf(std::int64_t productId);
    std::vector<Product> productsWithBarcode(const std::string& barcode);

signals:
    void changed();

private:
    struct Figures {
        List<TurnoverRow> turnover;
        List<TurnoverRow> moving;
        List<StockDiscrepancy> discrepancies;
        List<SqlRow> issues;
        List<Batch> expiring;
    };
    // Whole days: from the first day's start to the last day's end.
    static Figures read(KavroRepository& repository, Instant first, Instant last);

    KavroRepository& repository_;
    BackgroundReads& reads_;
    Instant start_;
    Instant end_;
    bool onlyWithMovement_ = true;
    bool loading_ = false;
    // Loads queued and not yet delivered; only the last one's figures are the current ones.
    int queued_ = 0;
    List<TurnoverRow> turnover_;
    List<TurnoverRow> moving_;
    List<StockDiscrepancy> discrepancies_;
    List<SqlRow> issues_;
    List<Batch> expiring_;
};

}  // namespace kavro
