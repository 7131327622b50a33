/*
 * Reads the stock page's figures through BackgroundReads and holds the turnover as an outline of
 * product ids plus a small cache of row pages. read() runs off the UI thread and fetches the
 * outline, the first page of both the moving and the full id lists, the integrity issues and the
 * expiring batches. load()'s success handler installs them together unless a newer load is queued.
 * turnoverRow() serves rows from the cached pages, reads a missing page on the calling thread for
 * the period the outline was read for, and evicts the page used least recently. Writes go straight
 * to the repository, and load() follows.
 */
#include "ui/view_models/stock_view_model.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "core/errors/error_text.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_error_text.h"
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
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    return localInstant(local.tm_year + 1900, local.tm_mon + 1, 1);
}

}  // namespace

StockViewModel::StockViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent),
      repository_(repository),
      reads_(reads),
      start_(firstOfMonth(AppClock().now())),
      end_(AppClock().now()),
      outline_(std::make_shared<const Outline>()),
      discrepancies_(listOf<StockDiscrepancy>({})),
      issues_(listOf<SqlRow>({})),
      expiring_(listOf<Batch>({})) {}

StockViewModel::Page StockViewModel::readPage(KavroRepository& repository, const Outline& outline, Instant first,
                                              Instant last, bool moving, int number) {
    const std::vector<std::int64_t>& ids = moving ? outline.movingIds : outline.ids;
    // With pageSize 100 and 250 ids, page 2 takes from 200 to 250; a page past the end clamps both
    // bounds to the size and comes out empty.
    const std::size_t from = std::min(ids.size(), static_cast<std::size_t>(number) * pageSize);
    const std::size_t to = std::min(ids.size(), from + pageSize);
    const std::vector<std::int64_t> wanted(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                           ids.begin() + static_cast<std::ptrdiff_t>(to));
    // The merge below walks found in step with wanted, so it relies on found listing rows in
    // wanted's order; a row out of that order is treated as missing.
    std::vector<TurnoverRow> found = repository.reports().turnoverRows(first, last, wanted);
    // A product deleted since the outline keeps its place, with nothing to show.
    Page page{moving, number, {}};
    page.rows.reserve(wanted.size());
    std::size_t next = 0;
    for (const std::int64_t id : wanted) {
        if (next < found.size() && found[next].id() == id) {
            page.rows.push_back(std::move(found[next++]));
        } else {
            page.rows.emplace_back(TurnoverRow::Fields{.id = id});
        }
    }
    return page;
}

StockViewModel::Figures StockViewModel::read(KavroRepository& repository, Instant first, Instant last) {
    Figures figures;
    figures.first = first;
    figures.last = last;
    // Built mutable only so its discrepancies can be moved out below before it is stored as const.
    auto outline = std::make_shared<Outline>(repository.reports().turnoverOutline(first, last, listedDiscrepancies));
    // The first page of both lists comes along, so that the page and its filter show rows at once.
    figures.pages.push_back(readPage(repository, *outline, first, last, true, 0));
    figures.pages.push_back(readPage(repository, *outline, first, last, false, 0));
    // The integrity check comes with the turnover, from the same pass over the journal.
    figures.discrepancies = listOf(std::move(outline->discrepancies));
    figures.discrepancyCount = outline->discrepancyCount;
    figures.outline = std::move(outline);
    figures.issues = listOf(repository.stockIntegrity().integrityIssues());
    figures.expiring = listOf(repository.costing().expiring());
    return figures;
}

CostingMethod StockViewModel::costingMethod() { return repository_.costing().method(); }

const std::vector<std::int64_t>& StockViewModel::shownIds() const {
    return onlyWithMovement_ ? outline_->movingIds : outline_->ids;
}

int StockViewModel::turnoverCount() const { return static_cast<int>(shownIds().size()); }

TurnoverRow StockViewModel::turnoverRow(int index) {
    if (index < 0 || index >= turnoverCount()) throw std::out_of_range("no turnover row " + std::to_string(index));
    // Index 250 is row 50 of page 2.
    const int number = index / pageSize;
    auto held = std::find_if(pages_.begin(), pages_.end(),
                             [&](const Page& p) { return p.moving == onlyWithMovement_ && p.number == number; });
    // A missing page is read synchronously for the period of the delivered figures, not start_ and
    // end_, which may already belong to a newer load still pending.
    if (held == pages_.end()) {
        pages_.push_back(readPage(repository_, *outline_, figuresFirst_, figuresLast_, onlyWithMovement_, number));
        // With heldPages at 4, a fifth page drops the one at the front, the least recently used.
        if (pages_.size() > heldPages) pages_.pop_front();
        held = pages_.end() - 1;
    } else if (held != pages_.end() - 1) {
        // Taken out before it goes to the back: a deque's push_back invalidates its iterators.
        Page page = std::move(*held);
        pages_.erase(held);
        pages_.push_back(std::move(page));
        held = pages_.end() - 1;
    }
    return held->rows.at(static_cast<std::size_t>(index % pageSize));
}

void StockViewModel::load() {
    // queued_ counts loads asked for but not yet delivered, and loading_ clears only when the last
    // of them lands, whether it succeeds or fails.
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
            // The period is kept with the outline, so that later page reads in turnoverRow match
            // the outline's ids.
            figuresFirst_ = figures.first;
            figuresLast_ = figures.last;
            outline_ = std::move(figures.outline);
            // Pages of the previous outline are dropped, since its positions may name other
            // products now.
            pages_.assign(std::make_move_iterator(figures.pages.begin()), std::make_move_iterator(figures.pages.end()));
            discrepancies_ = std::move(figures.discrepancies);
            discrepancyCount_ = figures.discrepancyCount;
            issues_ = std::move(figures.issues);
            expiring_ = std::move(figures.expiring);
            loaded_ = true;
            loadError_.clear();
            emit changed();
        },
        [this, done](const std::exception_ptr& error) {
            done();
            if (queued_ > 0) return;
            // The figures read before stay, and the page says they could not be read again; a
            // check that did not run is never shown as passed.
            loadError_ = errorMessageText(explainedErrorText(error));
            emit changed();
        });
    // Emitted at once, so the page shows loading before the read finishes.
    emit changed();
}

void StockViewModel::setPeriod(Instant firstDay, Instant lastDay) {
    start_ = firstDay;
    end_ = lastDay;
    load();
}

void StockViewModel::toggleOnlyWithMovement(bool on) {
    // Only the id list read changes; turnoverRow() then finds the other list's first page among
    // those load() delivered, unless it has been evicted since.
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
    // Read on the calling thread, outside the background loads.
    return repository_.costing().batchesOf(productId);
}

std::vector<Product> StockViewModel::productsWithBarcode(const std::string& barcode) {
    return repository_.products().productsByBarcode(barcode);
}

}  // namespace kavro
