#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/repositories/products/product_page.h"

namespace kavro {

// One page of a product listing, read off the UI thread by whoever provides the reads.
struct PageRead {
    std::int64_t offset = 0;
    int limit = 0;
    // Asked on the worker just before the read: false when a newer read of the same listing has
    // overtaken this one, which is then not made at all. Thread-safe.
    std::function<bool()> wanted = {};
    // On the UI thread, with the page.
    std::function<void(ProductPage)> deliver = {};
    // On the UI thread, when the read failed (its provider shows why) or was not wanted.
    std::function<void()> failed = {};
};
// Starts a page read whose results go to `receiver` on the UI thread, while it lives.
using PageReader = std::function<void(QObject* receiver, PageRead read)>;

// Numbers the reads of one listing, so that only the newest is read and taken: a read of a text
// typed over before the read began is skipped on the worker, and one that arrives late is dropped.
class ReadTickets {
public:
    // A new ticket, which makes every earlier one stale.
    int next() { return ++*latest_; }
    bool current(int ticket) const { return latest_->load() == ticket; }
    // For the worker: whether the ticket is still the newest, asked there.
    std::function<bool()> stillWanted(int ticket) const {
        return [latest = latest_, ticket] { return latest->load() == ticket; };
    }

private:
    std::shared_ptr<std::atomic<int>> latest_ = std::make_shared<std::atomic<int>>(0);
};

// The rows of a product listing read so far and the size of the whole listing, grown a page at a
// time by the list models as their views scroll, so a listing of any size costs a page to show.
// Further pages are read off the UI thread, one at a time.
class PagedProducts {
public:
    explicit PagedProducts(int pageSize) : pageSize_(pageSize) {}

    // Starts the listing afresh with its first page, already read; `more` reads the others.
    void reset(ProductPage first, PageReader more);
    int size() const { return static_cast<int>(rows_.size()); }
    std::int64_t total() const { return total_; }
    const Product& at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // More rows to read and none being read.
    bool canFetchMore() const { return !fetching_ && static_cast<std::int64_t>(rows_.size()) < total_; }
    // Reads the next page; `arrived` gets its rows on the UI thread unless the listing was reset
    // meanwhile, so that a model can announce them first. An empty page means the listing shrank
    // under us, and no more is asked for.
    void fetchMore(QObject* receiver, std::function<void(std::vector<Product>)> arrived);
    void append(std::vector<Product> rows);

private:
    int pageSize_;
    PageReader source_;
    ReadTickets tickets_;
    int ticket_ = 0;
    bool fetching_ = false;
    std::int64_t total_ = 0;
    std::vector<Product> rows_;
};

}  // namespace kavro
