#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/models/sale.h"
#include "domain/models/sale_details.h"
#include "domain/reports/abc_row.h"
#include "domain/reports/control_report.h"
#include "domain/reports/report_summary.h"
#include "domain/reports/slow_mover.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// The figures of the dashboard and the reports screen for one chosen period: the summary, the
// control report, the period's sales, the ABC analysis and the slow movers. Every load reads them
// off the UI thread and replaces them as a whole when they arrive; the period stays where
// start-up or the user put it, whatever the clock does.
class ReportsViewModel : public QObject {
    Q_OBJECT
public:
    // How many of the period's sales the screens list; the rest only count in the totals.
    static constexpr std::size_t recentLimit = 200;
    // How many slow movers, ABC rows and products running low are kept to be listed; the rest only count.
    static constexpr std::size_t listedSlowMovers = 15;
    static constexpr std::size_t listedAbcRows = 20;
    static constexpr std::size_t listedLowStock = 10;

    using Failed = std::function<void(std::exception_ptr)>;

    // `reloadGoods` reloads the goods screens' view model after a return, since the stock changed.
    ReportsViewModel(KavroRepository& repository, BackgroundReads& reads, std::function<void()> reloadGoods,
                     QObject* parent = nullptr);

    Instant start() const { return start_; }
    Instant end() const { return end_; }
    // The control report's summary; none before the first load.
    const ReportSummary* summary() const { return control_ ? &control_->summary() : nullptr; }
    const std::optional<ControlReport>& control() const { return control_; }
    // The newest recentLimit sales, returned ones included; a busy month's others only count.
    const std::vector<Sale>& sales() const { return sales_; }
    // The period's sales in all, returned ones included, and their total.
    std::size_t saleCount() const { return saleCount_; }
    Money salesTotal() const { return salesTotal_; }
    // The first rows of the ABC analysis, and how many products fall in each class.
    const std::vector<AbcRow>& abc() const { return abc_; }
    std::size_t abcCount(const std::string& abcClass) const;
    // The first slow movers in name order, how many there are and the stock value they hold.
    const std::vector<SlowMover>& slowMovers() const { return slowMovers_; }
    std::size_t slowMoverCount() const { return slowMoverCount_; }
    Money deadStockValue() const { return deadStockValue_; }

    // A load is under way: the figures shown are those of the last load, or none yet.
    bool loading() const { return loading_; }

    // Reads every figure of the period afresh in the background; when they arrive, replaces them
    // and notifies once. A load asked for while another runs supersedes it: only the last one's
    // figures arrive. A failing read changes no figure and notifies nobody; its error goes to
    // `failed`, or to loadFailed without one.
    void load(Failed failed = nullptr);
    // After a write: shows the figures as loading at once and reads them once writes have paused
    // for `reloadPauseMs`, so that a run of saves or sales does not queue a report that takes
    // seconds in a big shop behind each of them; a load running meanwhile lands nothing.
    void reloadSoon();
    static constexpr int reloadPauseMs = 500;
    // Stored as given, even a start after the end; then loads.
    void setRange(Instant start, Instant end);
    // Returns what is left of the sale, then reloads; a refusal changes nothing and reloads nothing.
    void returnSale(std::int64_t saleId, std::int64_t employeeId);
    SaleDetails saleDetails(std::int64_t saleId);
    // Writes the period's sales as CSV and gives the file's path.
    std::string exportCsv();

signals:
    // New figures have arrived.
    void changed();
    // loading() turned on or off.
    void loadingChanged();
    // A load without a handler of its own failed.
    void loadFailed(std::exception_ptr error);

private:
    struct Figures;
    void assign(Figures figures);
    void setLoading(bool loading);

    KavroRepository& repository_;
    BackgroundReads& reads_;
    std::function<void()> reloadGoods_;
    // Numbers the loads, so that a superseded one neither reads nor lands.
    std::shared_ptr<std::atomic<int>> latest_;
    QTimer reloadTimer_;
    bool loading_ = false;
    Instant start_;
    Instant end_;
    std::optional<ControlReport> control_;
    std::vector<Sale> sales_;
    std::size_t saleCount_ = 0;
    Money salesTotal_ = Money::zero;
    std::vector<AbcRow> abc_;
    std::map<std::string, std::size_t> abcCounts_;
    std::vector<SlowMover> slowMovers_;
    std::size_t slowMoverCount_ = 0;
    Money deadStockValue_ = Money::zero;
};

}  // namespace kavro
