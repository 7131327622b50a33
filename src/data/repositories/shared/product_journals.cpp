#include "data/repositories/shared/product_journals.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <sqlite3.h>

#include "data/db/cached_statement.h"
#include "data/db/name_sort_keys.h"
#include "data/db/read_transaction.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "domain/models/row_fields.h"

namespace kavro {

namespace {

double realOf(const SqlValue& value) { return value.toDouble().value_or(0.0); }

// A statement grouped by product along the index on (product_id, created_at, qty), stepped to the
// group of each product asked for in rising id order.
class GroupedByProduct {
public:
    explicit GroupedByProduct(CachedStatement statement, const std::vector<SqlValue>& params)
        : statement_(std::move(statement)) {
        statement_->bindAll(params);
        advance();
    }
    ~GroupedByProduct() { statement_->reset(); }
    GroupedByProduct(const GroupedByProduct&) = delete;
    GroupedByProduct& operator=(const GroupedByProduct&) = delete;

    // The product's group, or none when it has no rows here.
    const SqliteStatement* at(std::int64_t id) {
        while (more_ && id_ < id) advance();
        return more_ && id_ == id ? &*statement_ : nullptr;
    }
    // The id of the next group, none at the end.
    std::optional<std::int64_t> next() const { return more_ ? std::optional<std::int64_t>(id_) : std::nullopt; }

private:
    // The group's id is kept as it is stepped to: it is asked for several times a product.
    void advance() {
        more_ = statement_->step();
        if (more_) id_ = statement_->column(0).integer();
    }

    CachedStatement statement_;
    bool more_ = false;
    std::int64_t id_ = 0;
};

// One product's journal as the period splits it.
struct Sums {
    std::int64_t id = 0;
    double before = 0;   // the rows before the period's start (every row without a period)
    bool since = false;  // whether it has rows from the start on, summed in the three below
    double incoming = 0;
    double outgoing = 0;
    double sinceTotal = 0;
};

// The journal grouped by product in rising id order: before the period's start each row is only
// added up; the rows from its start on are sorted by sign and end. When they are a small part of
// the journal, as for a recent period, they are read through the time index and grouped apart;
// otherwise along the product index with the rest, +created_at keeping the planner there.
class JournalSums {
public:
    JournalSums(SqliteConnection& db, const std::optional<Period>& period) {
        if (!period) {
            before_.emplace(db.cached("SELECT product_id, TOTAL(qty) FROM stock_movements "
                                      "WHERE product_id IS NOT NULL GROUP BY product_id ORDER BY product_id"),
                            std::vector<SqlValue>{});
            return;
        }
        before_.emplace(
            db.cached("SELECT product_id, TOTAL(qty) FROM stock_movements "
                      "WHERE product_id IS NOT NULL AND created_at < ?1 GROUP BY product_id ORDER BY product_id"),
            std::vector<SqlValue>{period->sqlStart()});
        const std::int64_t rows = db.scalar("SELECT COALESCE(MAX(rowid), 0) FROM stock_movements").integer();
        const bool recent =
            db.scalar("SELECT COUNT(*) FROM (SELECT 1 FROM stock_movements WHERE created_at >= ? LIMIT ?)",
                      {period->sqlStart(), rows / 4 + 1})
                .integer() <= rows / 4;
        const std::string sums =
            "SELECT product_id, TOTAL(qty) FILTER (WHERE qty > 0 AND created_at < ?2), "
            "TOTAL(-qty) FILTER (WHERE qty < 0 AND created_at < ?2), TOTAL(qty) FROM stock_movements ";
        since_.emplace(db.cached(sums +
                                 (recent ? "INDEXED BY idx_stock_movements_created WHERE product_id IS NOT NULL "
                                           "AND created_at >= ?1"
                                         : "WHERE product_id IS NOT NULL AND +created_at >= ?1") +
                                 " GROUP BY product_id ORDER BY product_id"),
                       std::vector<SqlValue>{period->sqlStart(), period->sqlEnd()});
    }

    // The next product with rows, none after the last.
    std::optional<Sums> next() {
        const std::optional<std::int64_t> first = before_->next();
        const std::optional<std::int64_t> second = since_ ? since_->next() : std::nullopt;
        if (!first && !second) return std::nullopt;
        Sums sums;
        sums.id = !first ? *second : !second ? *first : std::min(*first, *second);
        if (const SqliteStatement* row = before_->at(sums.id)) sums.before = realOf(row->column(1));
        if (const SqliteStatement* row = since_ ? since_->at(sums.id) : nullptr) {
            sums.since = true;
            sums.incoming = realOf(row->column(1));
            sums.outgoing = realOf(row->column(2));
            sums.sinceTotal = realOf(row->column(3));
        }
        // Past this product in both, so that the next call finds the one after it.
        before_->at(sums.id + 1);
        if (since_) since_->at(sums.id + 1);
        return sums;
    }

private:
    std::optional<GroupedByProduct> before_;
    std::optional<GroupedByProduct> since_;
};

// The products' sums, asked for in rising id order: read beside the products on their own
// connection, or summed ahead on a second connection's thread and handed over a block at a time,
// so that the journal, the longest part, is read while the products, the batches and whatever
// the visit does are.
class JournalFeed {
public:
    struct Aside {};
    JournalFeed(SqliteConnection& db, const std::optional<Period>& period) : here_(std::in_place, db, period) {}
    JournalFeed(SqliteConnection& aside, const std::optional<Period>& period, Aside)
        : aside_(&aside), thread_([this, period] { produce(period); }) {}
    ~JournalFeed() {
        if (!thread_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            // A statement still stepping stops at its next row.
            if (!finished_) sqlite3_interrupt(aside_->handle());
        }
        room_.notify_all();
        thread_.join();
    }
    JournalFeed(const JournalFeed&) = delete;
    JournalFeed& operator=(const JournalFeed&) = delete;

    // The product's sums, none when it has no journal rows. The other thread's failure is thrown.
    const Sums* at(std::int64_t id) {
        while (!current_ || current_->id < id) {
            if (!advance()) return nullptr;
        }
        return current_->id == id ? &*current_ : nullptr;
    }

private:
    static constexpr std::size_t blockSize = 4096;
    // Blocks summed and not yet taken: enough to keep the other thread busy, bounded in memory.
    static constexpr std::size_t heldBlocks = 16;

    bool advance() {
        if (here_) {
            current_ = here_->next();
            return current_.has_value();
        }
        if (taken_ == block_.size()) {
            std::unique_lock lock(mutex_);
            filled_.wait(lock, [this] { return !blocks_.empty() || finished_; });
            if (blocks_.empty()) {
                if (failure_) std::rethrow_exception(failure_);
                current_.reset();
                return false;
            }
            block_ = std::move(blocks_.front());
            blocks_.pop_front();
            taken_ = 0;
            room_.notify_all();
        }
        current_ = block_[taken_++];
        return true;
    }

    void produce(const std::optional<Period>& period) {
        try {
            JournalSums sums(*aside_, period);
            std::vector<Sums> block;
            for (std::optional<Sums> next = sums.next(); next; next = sums.next()) {
                block.push_back(*next);
                if (block.size() < blockSize) continue;
                if (!hand(std::move(block))) return;
                block.clear();
            }
            if (!block.empty()) hand(std::move(block));
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        finished_ = true;
        filled_.notify_all();
    }

    // False when the reader has stopped asking.
    bool hand(std::vector<Sums> block) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return blocks_.size() < heldBlocks || stopping_; });
        if (stopping_) return false;
        blocks_.push_back(std::move(block));
        filled_.notify_all();
        return true;
    }

    std::optional<JournalSums> here_;
    std::optional<Sums> current_;

    SqliteConnection* aside_ = nullptr;
    std::mutex mutex_;
    std::condition_variable filled_;
    std::condition_variable room_;
    std::deque<std::vector<Sums>> blocks_;
    bool finished_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<Sums> block_;  // the block being taken, on the reading thread
    std::size_t taken_ = 0;
    std::thread thread_;
};

}  // namespace

void forEachProductJournal(SqliteConnection& db, const std::optional<Period>& period, const ProductJournalVisit& visit,
                           bool withBatches, SqliteConnection* aside) {
    const ReadTransaction read(db);
    CachedStatement products =
        db.cached("SELECT id, name, unit, avg_cost_minor, archived, stock FROM products ORDER BY id");
    std::optional<JournalFeed> journals;
    if (aside != nullptr) {
        journals.emplace(*aside, period, JournalFeed::Aside{});
    } else {
        journals.emplace(db, period);
    }
    std::optional<GroupedByProduct> batches;
    if (withBatches) {
        // A deleted product's batches keep their rest as history, under no product: off the books.
        batches.emplace(db.cached("SELECT product_id, TOTAL(qty_left) FROM stock_batches "
                                  "WHERE product_id IS NOT NULL AND qty_left > 0 "
                                  "GROUP BY product_id ORDER BY product_id"),
                        std::vector<SqlValue>{});
    }
    while (products->step()) {
        const std::int64_t id = products->column(0).integer();
        ProductJournal journal;
        if (batches) {
            if (const SqliteStatement* row = batches->at(id)) journal.batches = realOf(row->column(1));
        }
        if (const Sums* sums = journals->at(id)) {
            journal.opening = journal.total = sums->before;
            if (sums->since) {
                journal.incoming = sums->incoming;
                journal.outgoing = sums->outgoing;
                journal.total += sums->sinceTotal;
            }
        }
        if (!period) journal.opening = 0;
        visit(*products, journal);
    }
    products->reset();
}

std::optional<StockDiscrepancy> discrepancyOf(const SqliteStatement& product, const ProductJournal& journal) {
    // The figures first: the texts are copied only for the few products that differ.
    const double stock = RowFields::numberOf(product.column(5));
    if (!StockDiscrepancy({.stock = stock, .journal = journal.total, .batches = journal.batches}).hasDifference())
        return std::nullopt;
    return StockDiscrepancy({.id = product.column(0).integer(),
                             .name = product.text(1),
                             .unit = product.isNull(2) ? std::string("шт") : product.text(2),
                             .stock = stock,
                             .journal = journal.total,
                             .batches = journal.batches});
}

void firstByName(std::vector<StockDiscrepancy>& discrepancies, std::size_t keep) {
    struct Keyed {
        std::string key;
        StockDiscrepancy discrepancy;
    };
    const NameSortKeys keys;
    std::vector<Keyed> keyed;
    keyed.reserve(discrepancies.size());
    for (StockDiscrepancy& d : discrepancies) keyed.push_back({keys.of(d.name()), std::move(d)});
    const auto first = keyed.begin() + static_cast<std::ptrdiff_t>(std::min(keep, keyed.size()));
    std::partial_sort(keyed.begin(), first, keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.discrepancy.id() < b.discrepancy.id();
    });
    discrepancies.clear();
    for (auto k = keyed.begin(); k != first; ++k) discrepancies.push_back(std::move(k->discrepancy));
    discrepancies.shrink_to_fit();
}

}  // namespace kavro
