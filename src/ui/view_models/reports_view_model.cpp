#include "ui/view_models/reports_view_model.h"

#include <algorithm>

#include "core/time/app_clock.h"
#include "data/repositories/export/sales_export_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

constexpr Instant defaultPeriodSeconds = 30 * 24 * 60 * 60;

}  // namespace

struct ReportsViewModel::Figures {
    ControlReport control;
    std::vector<Sale> sales;
    std::size_t saleCount = 0;
    Money salesTotal = Money::zero;
    std::vector<AbcRow> abc;
    std::map<std::string, std::size_t> abcCounts;
    std::vector<SlowMover> slowMovers;
    std::size_t slowMoverCount = 0;
    Money deadStockValue = Money::zero;
};

ReportsViewModel::ReportsViewModel(KavroRepository& repository, BackgroundReads& reads,
                                   std::function<void()> reloadGoods, QObject* parent)
    : QObject(parent),
      repository_(repository),
      reads_(reads),
      reloadGoods_(std::move(reloadGoods)),
      latest_(std::make_shared<std::atomic<int>>(0)),
      start_(AppClock().now() - defaultPeriodSeconds),
      end_(start_ + defaultPeriodSeconds) {
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(reloadPauseMs);
    connect(&reloadTimer_, &QTimer::timeout, this, [this] { load(); });
}

void ReportsViewModel::reloadSoon() {
    // What a load under way reads has just changed: its figures must not land.
    ++*latest_;
    setLoading(true);
    reloadTimer_.start();
}

std::size_t ReportsViewModel::abcCount(const std::string& abcClass) const {
    const auto found = abcCounts_.find(abcClass);
    return found == abcCounts_.end() ? 0 : found->second;
}

void ReportsViewModel::load(Failed failed) {
    const int number = ++*latest_;
    setLoading(true);
    // Seconds on a big shop: the goods' and the till's listings go first.
    reads_.runGivingWay(
        this,
        [latest = latest_, number, start = start_, end = end_](KavroRepository& r) -> std::optional<Figures> {
            // A load asked for since reads newer figures anyway.
            if (latest->load() != number) return std::nullopt;
            // The control report holds the period's summary: it is computed once. A big shop's month holds a good part
            // of its catalogue and tens of thousands of sales: what the screens list stays, the rest is counted and
            // summed as each list arrives, so that only one of them is ever whole in memory.
            Figures figures;
            figures.control = r.controlReports().controlReport(start, end, listedLowStock);
            SalesRepository::Newest sales = r.sales().newestSales(start, end, recentLimit);
            figures.sales = std::move(sales.sales);
            figures.saleCount = sales.count;
            figures.salesTotal = sales.total;
            ReportsRepository::AbcSummary abc = r.reports().abcSummary(start, end, listedAbcRows);
            figures.abc = std::move(abc.rows);
            figures.abcCounts = std::move(abc.counts);
            ReportsRepository::SlowMoverSummary slowMovers = r.reports().slowMoverSummary(listedSlowMovers);
            figures.slowMovers = std::move(slowMovers.rows);
            figures.slowMoverCount = slowMovers.count;
            figures.deadStockValue = slowMovers.stockValue;
            return figures;
        },
        [this, number](std::optional<Figures> figures) {
            if (number != latest_->load() || !figures) return;
            assign(std::move(*figures));
            setLoading(false);
            emit changed();
        },
        [this, number, failed = std::move(failed)](std::exception_ptr error) {
            if (number != latest_->load()) return;
            setLoading(false);
            if (failed) {
                failed(error);
            } else {
                emit loadFailed(error);
            }
        });
}

void ReportsViewModel::assign(Figures figures) {
    control_ = std::move(figures.control);
    sales_ = std::move(figures.sales);
    saleCount_ = figures.saleCount;
    salesTotal_ = figures.salesTotal;
    abc_ = std::move(figures.abc);
    abcCounts_ = std::move(figures.abcCounts);
    slowMovers_ = std::move(figures.slowMovers);
    slowMoverCount_ = figures.slowMoverCount;
    deadStockValue_ = figures.deadStockValue;
}

void ReportsViewModel::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    emit loadingChanged();
}

void ReportsViewModel::setRange(Instant start, Instant end) {
    start_ = start;
    end_ = end;
    load();
}

void ReportsViewModel::returnSale(std::int64_t saleId, std::int64_t employeeId) {
    repository_.returns().returnSale(saleId, employeeId);
    if (reloadGoods_) reloadGoods_();
    load();
}

SaleDetails ReportsViewModel::saleDetails(std::int64_t saleId) { return repository_.sales().saleDetails(saleId); }

std::string ReportsViewModel::exportCsv() { return repository_.salesExport().exportSalesCsv(start_, end_); }

}  // namespace kavro
