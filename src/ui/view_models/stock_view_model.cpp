#include "ui/view_models/stock_view_model.h"

#include "core/time/app_clock.h"
#include "data/repositories/integrity/stock_integrity_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/stock/costing_service.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

template <class T>
StockViewModel::List<T> listOf(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

Instant firstOfMonth(Instant now) {
    const std::tm local = localTime(now);
    return localInstant(local.tm_year + 1900, local.tm_mon + 1, 1);
}

}  // namespace

StockViewModel::StockViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent),
      repository_(repository),
      reads_(reads),
      start_(firstOfMonth(AppClock().now())),
      end_(AppClock().now()),
      turnover_(listOf<TurnoverRow>({})),
      moving_(turnover_),
      discrepancies_(listOf<StockDiscrepancy>({})),
      issues_(listOf<SqlRow>({})),
      expiring_(listOf<Batch>({})) {}

StockViewModel::Figures StockViewModel::read(KavroRepository& repository, Instant first, Instant last) {
    Figures figures;
    std::vector<TurnoverRow> all = repository.reports().turnoverReport(first, last);
    std::vector<TurnoverRow> moving;
    for (const TurnoverRow& row : all) {
        if (!row.isEmpty()) moving.push_back(row);
    }
    figures.turnover = listOf(std::move(all));
    figures.moving = listOf(std::move(moving));
    figures.discrepancies = listOf(repository.stockIntegrity().checkStockIntegrity());
    figures.issues = listOf(repository.stockIntegrity().integrityIssues());
    figures.expiring = listOf(repository.costing().expiring());
    return figures;
}

CostingMethod StockViewModel::costingMethod() { return repository_.costing().method(); }

void StockViewModel::load() {
    loading_ = true;
    ++queued_;
    const auto done = [this] {
        if (--queued_ == 0) loading_ = false;
    };
    reads_.run(
        this, [first = start_, last = end_](KavroRepository& repository) { return read(repository, first, last); },
        [this, done](Figures figures) {
            done();
            // An older load that arrives after a newer one was asked for gives way to it.
            if (queued_ > 0) return;
            turnover_ = std::move(figures.turnover);
            moving_ = std::move(figures.moving);
            discrepancies_ = std::move(figures.discrepancies);
            issues_ = std::move(figures.issues);
            expiring_ = std::move(figures.expiring);
            emit changed();
        },
        [this, done](const std::exception_ptr&) {
            // The figures read before stay; the page shows them instead of a spinner for ever.
            done();
            if (queued_ == 0) emit changed();
        });
    emit changed();
}

void StockViewModel::setPeriod(Instant firstDay, Instant lastDay) {
    start_ = firstDay;
    end_ = lastDay;
    load();
}

void StockViewModel::toggleOnlyWithMovement(bool on) {
    onlyWithMovement_ = on;
    emit changed();
}

void StockViewModel::reconcile(std::int64_t productId, const std::string& reason) {
    repository_.stockIntegrity().reconcileStock(productId, reason);
    load();
}

void StockViewModel::resolveIssue(std::int64_t issueId) {
    repository_.stockIntegrity().resolveIntegrityIssue(issueId);
    load();
}

std::vector<Batch> StockViewModel::batchesOf(std::int64_t productId) {
    return repository_.costing().batchesOf(productId);
}

std::vector<Product> StockViewModel::productsWithBarcode(const std::string& barcode) {
    return repository_.products().productsByBarcode(barcode);
}

}  // namespace kavro
