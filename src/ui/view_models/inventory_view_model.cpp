#include "ui/view_models/inventory_view_model.h"

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

template <class T>
InventoryViewModel::List<T> listOf(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

}  // namespace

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

ProductPage InventoryViewModel::productsPage(bool archived, std::int64_t offset, int limit) const {
    ProductPage page = repository_.products().listProductsPage(archived, search_, offset, limit);
    searchIndex_.check();
    return page;
}

ProductPage InventoryViewModel::firstPage(bool archived) const {
    return {archived ? *archivedProducts_ : *products_, archived ? archivedCount_ : productCount_};
}

InventoryViewModel::Listings InventoryViewModel::readProducts(KavroRepository& repository, const std::string& search) {
    ProductsRepository& products = repository.products();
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

void InventoryViewModel::load() {
    // Assigned only once all three were read: a failed read leaves the old state whole.
    Lists lists = readAll(repository_, search_);
    searchIndex_.check();
    ++generation_;
    assignProducts(std::move(lists.listings));
    documents_ = listOf(std::move(lists.documents));
    setLoading(false);
    emit changed();
}

void InventoryViewModel::loadInBackground(Failed failed) {
    const int generation = ++generation_;
    setLoading(true);
    reads_.run(
        this, [search = search_](KavroRepository& repository) { return readAll(repository, search); },
        [this, generation, search = search_](Lists lists) {
            if (generation != generation_) return;
            // The listings read for a text typed over since are of no use; the other lists are.
            if (search == search_) assignProducts(std::move(lists.listings));
            documents_ = listOf(std::move(lists.documents));
            setLoading(false);
            emit changed();
        },
        [this, generation, failed = std::move(failed)](std::exception_ptr error) {
            if (generation != generation_) return;
            setLoading(false);
            if (failed) failed(error);
        });
}

void InventoryViewModel::setSearch(const std::string& text) {
    search_ = text;
    assignProducts(readProducts(repository_, search_));
    searchIndex_.check();
    emit changed();
}

void InventoryViewModel::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    emit loadingChanged();
}

Product InventoryViewModel::saveProduct(const ProductInput& input) {
    Product saved = repository_.products().saveProduct(input);
    emit recorded();
    load();
    return saved;
}

void InventoryViewModel::archiveProduct(std::int64_t id) {
    repository_.products().archiveProduct(id);
    emit recorded();
    load();
}

void InventoryViewModel::restoreProduct(std::int64_t id) {
    repository_.products().restoreProduct(id);
    emit recorded();
    load();
}

void InventoryViewModel::deleteProducts(const std::vector<std::int64_t>& ids) {
    repository_.products().deleteProducts(ids);
    emit recorded();
    load();
}

UsageCounts InventoryViewModel::productUsage(std::int64_t id) const { return repository_.products().productUsage(id); }

std::string InventoryViewModel::generateProductCode() { return repository_.products().generateUniqueProductCode(); }

void InventoryViewModel::createDocument(const std::vector<DocumentLineInput>& lines, const std::string& note,
                                        std::optional<std::int64_t> supplierId,
                                        std::optional<std::int64_t> targetWarehouseId, const std::string& type) {
    repository_.documents().createDocument(lines, note, supplierId, targetWarehouseId, type);
    emit recorded();
    load();
}

void InventoryViewModel::cancelDocument(std::int64_t documentId, const std::string& reason) {
    repository_.documents().cancelDocument(documentId, reason);
    emit recorded();
    load();
}

}  // namespace kavro
