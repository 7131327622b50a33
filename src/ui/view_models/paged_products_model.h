#pragma once

#include <QModelIndex>
#include <string>
#include <utility>

#include "ui/view_models/paged_products.h"

namespace kavro {

// A flat item model over a product listing that its view grows a page at a time: the row count
// and fetching for the till's grid, the goods table and the document dialog's list alike. The
// pages after the first are read off the UI thread and inserted when they arrive.
template <class Base>
class PagedProductsModel : public Base {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && rows_.canFetchMore(); }
    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent)) return;
        rows_.fetchMore(this, [this](std::vector<Product> page) {
            const int first = rows_.size();
            this->beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
            rows_.append(std::move(page));
            this->endInsertRows();
        });
    }

protected:
    PagedProductsModel(int pageSize, QObject* parent) : Base(parent), rows_(pageSize) {}

    PagedProducts rows_;
};

// A paged model whose listing is a search: each text's first page is read off the UI thread and
// shown as it arrives, the newest text's only; until then the model keeps what it showed.
template <class Base>
class SearchedProductsModel : public PagedProductsModel<Base> {
public:
    // Reads a page of the listing for a text.
    using Reader = std::function<void(const std::string& text, QObject* receiver, PageRead read)>;

    // Starts reading the listing for the text (also to show new stock); `shown` runs once it is
    // shown, unless a newer search came first.
    void setSearch(const std::string& text, std::function<void()> shown = {}) {
        const int ticket = searches_.next();
        pending_ = text;
        searching_ = true;
        PageRead read;
        read.limit = pageSize_;
        read.wanted = searches_.stillWanted(ticket);
        read.deliver = [this, ticket, text, shown = std::move(shown)](ProductPage page) {
            if (!searches_.current(ticket)) return;
            this->beginResetModel();
            search_ = text;
            searching_ = false;
            shownOnce_ = true;
            this->rows_.reset(std::move(page), [reader = reader_, text](QObject* receiver, PageRead more) {
                reader(text, receiver, std::move(more));
            });
            this->endResetModel();
            if (shown) shown();
        };
        read.failed = [this, ticket] {
            if (searches_.current(ticket)) searching_ = false;
        };
        reader_(text, this, std::move(read));
    }
    // The text of the listing shown, and of the one being read.
    const std::string& search() const { return search_; }
    const std::string& pendingSearch() const { return pending_; }
    // Whether a search is being read; whether any listing has been shown yet.
    bool searching() const { return searching_; }
    bool shownOnce() const { return shownOnce_; }
    // The number of goods the shown listing holds, loaded or not.
    std::int64_t total() const { return this->rows_.total(); }
    const Product& productAt(int row) const { return this->rows_.at(row); }

protected:
    SearchedProductsModel(int pageSize, Reader reader, QObject* parent)
        : PagedProductsModel<Base>(pageSize, parent), reader_(std::move(reader)), pageSize_(pageSize) {}

private:
    Reader reader_;
    int pageSize_;
    ReadTickets searches_;
    std::string search_;
    std::string pending_;
    bool searching_ = false;
    bool shownOnce_ = false;
};

}  // namespace kavro
