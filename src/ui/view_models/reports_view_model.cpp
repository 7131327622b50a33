#include "ui/view_models/reports_view_model.h"

#include <algorithm>

#include "core/time/app_clock.h"
#include "data/repositories/export/sales_export_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"

namespace kavro {

namespace {

constexpr Instant defaultPeriodSeconds = 30 * 24 * 60 * 60;

}  // namespace

ReportsViewModel::ReportsViewModel(KavroRepository& repository, std::function<void()> reloadGoods, QObject* parent)
    : QObject(parent),
      repository_(repository),
      reloadGoods_(std::move(reloadGoods)),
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

void ReportsViewModel::load() {
    summary_ = repository_.reports().reportSummary(start_, end_);
    control_ = repository_.controlReports().controlReport(start_, end_);
    sales_ = repository_.sales().listSales(start_, end_);
    abc_ = repository_.reports().abcAnalysis(start_, end_);
    slowMovers_ = repository_.reports().slowMovers();
    emit changed();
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
