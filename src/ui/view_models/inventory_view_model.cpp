#include "ui/view_models/inventory_view_model.h"

#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"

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
    readProducts();
    // Warehouse documents and suppliers come from their repository topics, which this branch does
    // not have yet: the two lists stay empty (but are still replaced, as on every reload).
    documents_ = listOf<StockDocument>({});
    suppliers_ = listOf<Supplier>({});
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

}  // namespace kavro
