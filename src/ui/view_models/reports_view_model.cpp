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
    std::vector<AbcRow> abc;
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
      end_(start_ + defaultPeriodSeconds) {}

std::span<const Sale> ReportsViewModel::recentSales() const {
    return std::span<const Sale>(sales_).first(std::min(sales_.size(), recentLimit));
}

Money ReportsViewModel::salesTotal() const {
    Money total = Money::zero;
    for (const Sale& sale : sales_) total += sale.totalMoney();
    return total;
}

void ReportsViewModel::load(Failed failed) {
    const int number = ++*latest_;
    setLoading(true);
    reads_.run(
        this,
        [latest = latest_, number, start = start_, end = end_](KavroRepository& r) -> std::optional<Figures> {
            // A load asked for since reads newer figures anyway.
            if (latest->load() != number) return std::nullopt;
            // The control report holds the period's summary: it is computed once.
            Figures figures{r.controlReports().controlReport(start, end), r.sales().listSales(start, end),
                            r.reports().abcAnalysis(start, end), r.reports().slowMovers()};
            // A big shop can have a good part of its catalogue unsold: only the listed ones stay.
            figures.slowMoverCount = figures.slowMovers.size();
            for (const SlowMover& mover : figures.slowMovers) figures.deadStockValue += mover.stockValueMoney();
            if (figures.slowMovers.size() > listedSlowMovers) {
                figures.slowMovers.erase(figures.slowMovers.begin() + listedSlowMovers, figures.slowMovers.end());
                figures.slowMovers.shrink_to_fit();
            }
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
    abc_ = std::move(figures.abc);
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
