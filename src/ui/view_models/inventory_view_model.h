#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/repositories/products/product_page.h"
#include "domain/models/product.h"
#include "domain/models/stock_document.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"
#include "domain/stock/usage_counts.h"
#include "ui/view_models/paged_products.h"
#include "ui/view_models/search_index_progress.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// The goods catalogue for the search text, split into active and archived cards (the first page
// of each with the size of the whole listing; the rest is read a page at a time) and the newest
// warehouse documents, with the writes the goods and warehouse screens make (the suppliers are
// SuppliersViewModel's). Every list is replaced as a whole on a reload, never changed in place, so
// a screen holding one keeps a consistent snapshot. Every read of a list runs off the UI thread: on a catalogue of
// 3·10^5 products a listing can take a second while the search index is built, and a write's
// reload waits for the index to take the write in; the screens keep what they show until the
// new lists arrive.
class InventoryViewModel : public QObject {
    Q_OBJECT
public:
    template <class T>
    using List = std::shared_ptr<const std::vector<T>>;

    using Failed = std::function<void(std::exception_ptr)>;

    InventoryViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    const std::string& search() const { return search_; }
    // The first page of each listing: a catalogue of any size costs a page to reload.
    static constexpr int firstPageSize = 200;
    const List<Product>& products() const { return products_; }
    const List<Product>& archivedProducts() const { return archivedProducts_; }
    std::int64_t productCount() const { return productCount_; }
    std::int64_t archivedCount() const { return archivedCount_; }
    // Further pages of the active or the archived listing for the current search, for the goods
    // table.
    PageReader pagesOf(bool archived);
    // A page of a listing read off the UI thread for a model (the till's grid, the goods table,
    // the document dialog's list), delivered to it on the UI thread. A failure is reported through
    // loadFailed as well.
    void readPage(QObject* receiver, bool archived, const std::string& text, PageRead read);
    // What the view model holds of one listing, as a first page.
    ProductPage firstPage(bool archived) const;
    // The build of the search index that the listings' searches wait for; every listing read on
    // this thread looks at it, since any of them may start a build.
    SearchIndexProgress& searchIndex() const { return searchIndex_; }
    const List<StockDocument>& documents() const { return documents_; }

    // Reads all three lists off the UI thread, then notifies once they are in; a later load or
    // search supersedes it. Its error goes to loadFailed.
    void load();
    // The start's load: loading() holds until it arrives or fails. Its error goes to `failed`.
    void loadInBackground(Failed failed);
    bool loading() const { return loading_; }
    // Stores the text and re-reads only the two product lists for it, off the UI thread; the
    // lists of the text typed last are the ones that land.
    void setSearch(const std::string& text);
    // Whether the product lists for the current text are still being read.
    bool searching() const { return searching_; }

    // The writes run on the UI thread and are followed by a load: a refusal propagates before
    // anything is reloaded or notified.
    Product saveProduct(const ProductInput& input);
    void archiveProduct(std::int64_t id);
    void restoreProduct(std::int64_t id);
    void deleteProducts(const std::vector<std::int64_t>& ids);
    // How many document and sale lines name the product, read afresh: a deletion question tells them.
    UsageCounts productUsage(std::int64_t id) const;
    // A proposal only: writes nothing and does not notify.
    std::string generateProductCode();
    // Writes and posts a warehouse document of the type code; its id is not needed by the screens.
    void createDocument(const std::vector<DocumentLineInput>& lines, const std::string& note,
                        std::optional<std::int64_t> supplierId, std::optional<std::int64_t> targetWarehouseId,
                        const std::string& type);
    // Reverses a posted document's movements; the reason is required.
    void cancelDocument(std::int64_t documentId, const std::string& reason);

signals:
    void changed();
    // A write changed goods, stock or documents, so the reports' figures have changed; sent once
    // this model's own reload is queued, so that the list the user is looking at is read first.
    void recorded();
    void loadingChanged();
    // A read after the start's failed: the screens show why.
    void loadFailed(std::exception_ptr error);

private:
    struct Listings {
        ProductPage active;
        ProductPage archived;
    };
    struct Lists;
    static Listings readProducts(KavroRepository& repository, const std::string& search);
    static Lists readAll(KavroRepository& repository, const std::string& search);
    void assignProducts(Listings listings);
    void setLoading(bool loading);
    // Reads the three lists, or the product lists alone, for the current text.
    void reload(bool everything, Failed failed);

    KavroRepository& repository_;
    BackgroundReads& reads_;
    // Mutable: the listings that may start a build are const reads.
    mutable SearchIndexProgress searchIndex_;
    // Numbers the loads of all three lists and, apart, the reads of the product lists, so that only
    // the newest of each lands (and a product read overtaken by a newer one is not even made).
    ReadTickets loads_;
    ReadTickets listings_;
    bool loading_ = false;
    bool searching_ = false;
    std::string search_;
    List<Product> products_;
    List<Product> archivedProducts_;
    std::int64_t productCount_ = 0;
    std::int64_t archivedCount_ = 0;
    List<StockDocument> documents_;
};

}  // namespace kavro
