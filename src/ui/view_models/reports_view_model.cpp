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
    ReportSummary summary;
    ControlReport control;
    std::vector<Sale> sales;
    std::vector<AbcRow> abc;
    std::vector<SlowMover> slowMovers;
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

Money ReportsViewModel::deadStockValue() const {
    Money total = Money::zero;
    for (const SlowMover& mover : slowMovers_) total += mover.stockValueMoney();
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
            ControlReport control = r.controlReports().controlReport(start, end);
            ReportSummary summary = control.summary();
            Figures figures{std::move(summary), std::move(control), r.sales().listSales(start, end),
                            r.reports().abcAnalysis(start, end), r.reports().slowMovers()};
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
    summary_ = std::move(figures.summary);
    control_ = std::move(figures.control);
    sales_ = std::move(figures.sales);
    abc_ = std::move(figures.abc);
    slowMovers_ = std::move(figures.slowMovers);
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
