#include "ui/view_models/inventory_view_model.h"

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"

namespace kavro {

namespace {

template <class T>
InventoryViewModel::List<T> listOf(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

}  // namespace

InventoryViewModel::InventoryViewModel(KavroRepository& repository, QObject* parent)
    : QObject(parent),
      repository_(repository),
      products_(listOf<Product>({})),
      archivedProducts_(listOf<Product>({})),
      documents_(listOf<StockDocument>({})),
      suppliers_(listOf<Supplier>({})) {}

ProductPage InventoryViewModel::productsPage(bool archived, std::int64_t offset, int limit) const {
    return repository_.products().listProductsPage(archived, search_, offset, limit);
}

ProductPage InventoryViewModel::firstPage(bool archived) const {
    return {archived ? *archivedProducts_ : *products_, archived ? archivedCount_ : productCount_};
}

InventoryViewModel::Listings InventoryViewModel::readProducts() const {
    return {productsPage(false, 0, firstPageSize), productsPage(true, 0, firstPageSize)};
}

void InventoryViewModel::assignProducts(Listings listings) {
    productCount_ = listings.active.total;
    archivedCount_ = listings.archived.total;
    products_ = listOf(std::move(listings.active.products));
    archivedProducts_ = listOf(std::move(listings.archived.products));
}

void InventoryViewModel::load() {
    Listings listings = readProducts();
    List<StockDocument> documents = listOf(repository_.documents().listDocuments());
    List<Supplier> suppliers = listOf(repository_.suppliers().listSuppliers());
    // Assigned only once all four were read: a failed read leaves the old state whole.
    assignProducts(std::move(listings));
    documents_ = std::move(documents);
    suppliers_ = std::move(suppliers);
    emit changed();
}

void InventoryViewModel::setSearch(const std::string& text) {
    search_ = text;
    assignProducts(readProducts());
    emit changed();
}

Product InventoryViewModel::saveProduct(const ProductInput& input) {
    Product saved = repository_.products().saveProduct(input);
    load();
    return saved;
}

void InventoryViewModel::archiveProduct(std::int64_t id) {
    repository_.products().archiveProduct(id);
    load();
}

void InventoryViewModel::restoreProduct(std::int64_t id) {
    repository_.products().restoreProduct(id);
    load();
}

void InventoryViewModel::deleteProducts(const std::vector<std::int64_t>& ids) {
    repository_.products().deleteProducts(ids);
    load();
}

UsageCounts InventoryViewModel::productUsage(std::int64_t id) const { return repository_.products().productUsage(id); }

std::string InventoryViewModel::generateProductCode() { return repository_.products().generateUniqueProductCode(); }

void InventoryViewModel::createDocument(const std::vector<DocumentLineInput>& lines, const std::string& note,
                                        std::optional<std::int64_t> supplierId,
                                        std::optional<std::int64_t> targetWarehouseId, const std::string& type) {
    repository_.documents().createDocument(lines, note, supplierId, targetWarehouseId, type);
    load();
}

void InventoryViewModel::saveSupplier(const std::string& name, const std::string& note, const std::string& phone) {
    repository_.suppliers().saveSupplier(std::nullopt, name, note, phone);
    load();
}

void InventoryViewModel::archiveSupplier(std::int64_t supplierId) {
    repository_.suppliers().archiveSupplier(supplierId);
    load();
}

}  // namespace kavro
