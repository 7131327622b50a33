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

void InventoryViewModel::readProducts() {
    List<Product> active = listOf(repository_.products().listProducts(false, search_));
    List<Product> archived = listOf(repository_.products().listProducts(true, search_));
    products_ = std::move(active);
    archivedProducts_ = std::move(archived);
}

void InventoryViewModel::load() {
    List<Product> active = listOf(repository_.products().listProducts(false, search_));
    List<Product> archived = listOf(repository_.products().listProducts(true, search_));
    List<StockDocument> documents = listOf(repository_.documents().listDocuments());
    List<Supplier> suppliers = listOf(repository_.suppliers().listSuppliers());
    // Assigned only once all four were read: a failed read leaves the old state whole.
    products_ = std::move(active);
    archivedProducts_ = std::move(archived);
    documents_ = std::move(documents);
    suppliers_ = std::move(suppliers);
    emit changed();
}

void InventoryViewModel::setSearch(const std::string& text) {
    search_ = text;
    readProducts();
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
