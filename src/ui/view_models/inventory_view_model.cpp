/*
 * Keeps the stock page's product listings and stock documents, all read on the BackgroundReads
 * worker. reload() refreshes either just the two first product pages for the search text
 * (setSearch) or those plus the documents (load, loadInBackground). listings_ and loads_ hand out
 * numbers so that only the newest request of each kind is applied. A read no longer wanted returns
 * nothing before querying. Further pages come through pagesOf and readPage, delivered to the
 * caller's receiver. Writes run on the UI thread, then reload everything and emit recorded.
 */
#include "ui/view_models/inventory_view_model.h"

#include <QPointer>
#include <optional>

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

// Lists are immutable shared vectors replaced whole; the constructor starts each one empty so
// firstPage can dereference them before any load arrives.
template <class T>
InventoryViewModel::List<T> listOf(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

}  // namespace

// What a full reload reads in one job: both first pages and the document list.
struct InventoryViewModel::Lists {
    Listings listings;
    std::vector<StockDocument> documents;
};

InventoryViewModel::InventoryViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent),
      repository_(repository),
      reads_(reads),
      searchIndex_(repository),
      products_(listOf<Product>({})),
      archivedProducts_(listOf<Product>({})),
      documents_(listOf<StockDocument>({})) {}

PageReader InventoryViewModel::pagesOf(bool archived) {
    // The search text is copied when the reader is made, so its pages keep the text the listing
    // was made for after setSearch changes it.
    return [this, archived, search = search_](QObject* receiver, PageRead read) {
        readPage(receiver, archived, search, std::move(read));
    };
}

void InventoryViewModel::readPage(QObject* receiver, bool archived, const std::string& text, PageRead read) {
    // The receiver gates the delivery inside BackgroundReads; self separately guards the index
    // check and loadFailed in case the model is gone by then.
    QPointer<InventoryViewModel> self(this);
    reads_.run(
        receiver,
        [archived, text, offset = read.offset, limit = read.limit,
         wanted = std::move(read.wanted)](KavroRepository& repository) -> std::optional<ProductPage> {
            // A page no longer wanted skips the query, and the delivery then reports it through
            // failed.
            if (wanted && !wanted()) return std::nullopt;
            return repository.products().listProductsPage(archived, text, offset, limit);
        },
        [self, deliver = std::move(read.deliver), failed = read.failed](std::optional<ProductPage> page) {
            // The read may have started the index's build, which the searches' label shows.
            if (self) self->searchIndex_.check();
            if (page) {
                deliver(std::move(*page));
            } else if (failed) {
                failed();
            }
        },
        [self, failed = read.failed](std::exception_ptr error) {
            // An error reaches both the caller's failed and the model's loadFailed.
            if (failed) failed();
            if (self) emit self->loadFailed(error);
        });
}

ProductPage InventoryViewModel::firstPage(bool archived) const {
    // Only the rows of the last listing's first page, with the total count of all matching
    // products.
    return {archived ? *archivedProducts_ : *products_, archived ? archivedCount_ : productCount_};
}

InventoryViewModel::Listings InventoryViewModel::readProducts(KavroRepository& repository, const std::string& search) {
    ProductsRepository& products = repository.products();
    // Active and archived first pages use the same text, firstPageSize rows each from offset 0.
    return {products.listProductsPage(false, search, 0, firstPageSize),
            products.listProductsPage(true, search, 0, firstPageSize)};
}

InventoryViewModel::Lists InventoryViewModel::readAll(KavroRepository& repository, const std::string& search) {
    Listings listings = readProducts(repository, search);
    return {std::move(listings), repository.documents().listDocuments()};
}

void InventoryViewModel::assignProducts(Listings listings) {
    productCount_ = listings.active.total;
    archivedCount_ = listings.archived.total;
    products_ = listOf(std::move(listings.active.products));
    archivedProducts_ = listOf(std::move(listings.archived.products));
}

void InventoryViewModel::reload(bool everything, Failed failed) {
    // Every reload takes a listing number, but only a full one takes a load number, so typing
    // never cancels a full load's documents, only its listings.
    const int listing = listings_.next();
    const int load = everything ? loads_.next() : 0;
    searching_ = true;
    // A failure counts only for the newest request of its kind: a full reload by its load number,
    // a search by its listing number.
    const auto landed = [this, listing, load, everything] {
        return everything ? loads_.current(load) : listings_.current(listing);
    };
    if (!everything) {
        reads_.run(
            this,
            [search = search_,
             wanted = listings_.stillWanted(listing)](KavroRepository& repository) -> std::optional<Listings> {
                // Overtaken by a later keystroke before the worker reached it: no query runs.
                if (!wanted()) return std::nullopt;
                return readProducts(repository, search);
            },
            [this, listing](std::optional<Listings> listings) {
                // check() comes before the staleness test, so even a skipped read updates the
                // index state.
                searchIndex_.check();
                if (!listings || !listings_.current(listing)) return;
                searching_ = false;
                assignProducts(std::move(*listings));
                emit changed();
            },
            [this, landed, failed = std::move(failed)](std::exception_ptr error) {
                if (!landed()) return;
                searching_ = false;
                if (failed) {
                    failed(error);
                } else {
                    emit loadFailed(error);
                }
            });
        return;
    }
    reads_.run(
        this,
        [search = search_, wanted = loads_.stillWanted(load)](KavroRepository& repository) -> std::optional<Lists> {
            if (!wanted()) return std::nullopt;
            return readAll(repository, search);
        },
        [this, listing, load](std::optional<Lists> lists) {
            searchIndex_.check();
            if (!lists || !loads_.current(load)) return;
            // The listings read for a text typed over since are of no use; the other lists are.
            if (listings_.current(listing)) {
                searching_ = false;
                assignProducts(std::move(lists->listings));
            }
            documents_ = listOf(std::move(lists->documents));
            // setLoading only signals on a change, so after a plain load(), which never raised it,
            // this is silent.
            setLoading(false);
            emit changed();
        },
        [this, landed, failed = std::move(failed)](std::exception_ptr error) {
            if (!landed()) return;
            searching_ = false;
            setLoading(false);
            if (failed) {
                failed(error);
            } else {
                emit loadFailed(error);
            }
        });
}

// load() shows no loading state; only loadInBackground raises it first.
void InventoryViewModel::load() { reload(true, nullptr); }

void InventoryViewModel::loadInBackground(Failed failed) {
    setLoading(true);
    reload(true, std::move(failed));
}

void InventoryViewModel::setSearch(const std::string& text) {
    search_ = text;
    reload(false, nullptr);
}

void InventoryViewModel::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    emit loadingChanged();
}

Product InventoryViewModel::saveProduct(const ProductInput& input) {
    // A refused write throws before the reload and recorded; otherwise recorded goes out while the
    // reload is still on its way.
    Product saved = repository_.products().saveProduct(input);
    load();
    emit recorded();
    return saved;
}

void InventoryViewModel::archiveProduct(std::int64_t id) {
    repository_.products().archiveProduct(id);
    load();
    emit recorded();
}

void InventoryViewModel::restoreProduct(std::int64_t id) {
    repository_.products().restoreProduct(id);
    load();
    emit recorded();
}

void InventoryViewModel::deleteProducts(const std::vector<std::int64_t>& ids) {
    repository_.products().deleteProducts(ids);
    load();
    emit recorded();
}

// Read synchronously on the UI thread's repository.
UsageCounts InventoryViewModel::productUsage(std::int64_t id) const { return repository_.products().productUsage(id); }

// Asked of the repository on the UI thread, outside the background reads.
std::string InventoryViewModel::generateProductCode() { return repository_.products().generateUniqueProductCode(); }

void InventoryViewModel::createDocument(const std::vector<DocumentLineInput>& lines, const std::string& note,
                                        std::optional<std::int64_t> supplierId,
                                        std::optional<std::int64_t> targetWarehouseId, const std::string& type) {
    repository_.documents().createDocument(lines, note, supplierId, targetWarehouseId, type);
    load();
    emit recorded();
}

void InventoryViewModel::cancelDocument(std::int64_t documentId, const std::string& reason) {
    repository_.documents().cancelDocument(documentId, reason);
    load();
    emit recorded();
}

}  // namespace kavro
