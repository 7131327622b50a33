#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "data/repositories/products/product_page.h"
#include "data/repositories/products/product_search_index.h"
#include "domain/models/product.h"
#include "domain/stock/product_input.h"
#include "domain/stock/usage_counts.h"

namespace kavro {

class AuditService;
class CostingService;
class DatabaseService;
class SharedSteps;
class SqliteConnection;

// The product catalogue: listing and searching the cards, saving, archiving and deleting them.
class ProductsRepository {
public:
    ProductsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit, CostingService& costing);
    ~ProductsRepository();
    ProductsRepository(const ProductsRepository&) = delete;
    ProductsRepository& operator=(const ProductsRepository&) = delete;

    // Products of one archive state by name, ignoring letter case (Cyrillic too). A search keeps
    // those whose name, barcode or SKU contains the text; "%" and "_" in it act as wildcards.
    std::vector<Product> listProducts(bool archived = false, const std::string& search = {});
    // The same listing a page at a time: at most limit products from the offset-th on, and the
    // number of products the whole listing holds. Offset and limit must not be negative.
    ProductPage listProductsPage(bool archived, const std::string& search, std::int64_t offset, std::int64_t limit);
    // While the search index is being built (its first use on a database file, after a restore or
    // after it failed to read), how far it has got in percent; none otherwise. Listings answer
    // from the table meanwhile. Thread-safe; every repository of the file sees the same build.
    std::optional<int> searchIndexProgress() const;
    // Waits until the search index is built, opened and checked against the products (tests,
    // benchmarks).
    void waitForSearchIndex();
    // The first active product with exactly this barcode (trimmed); none for a blank code.
    std::optional<Product> productByBarcode(const std::string& code);
    // Every product with exactly this barcode, active ones first, then by id; none for a blank code.
    std::vector<Product> productsByBarcode(const std::string& code);
    // Checks the card, then in one transaction writes it (a new one with its opening stock, batch
    // and price history), audits it and returns it read back. Stock never changes on an edit.
    Product saveProduct(const ProductInput& input);
    void archiveProduct(std::int64_t id);
    void restoreProduct(std::int64_t id);
    // Deletes all the products or none; sale, document and stock history keep their names.
    void deleteProducts(const std::vector<std::int64_t>& ids);
    UsageCounts productUsage(std::int64_t id);
    // "U" and 13 digits of the time, with an attempt number when needed: a barcode no product has.
    std::string generateUniqueProductCode();

private:
    SqliteConnection& _db();
    // The listing from offset (limit < 0: to the end), with its total when asked: through the
    // search index, or straight from the products table when the index cannot serve the call.
    ProductPage _listing(bool archived, const std::string& search, std::int64_t offset, std::int64_t limit,
                         bool withTotal);
    void _auditProductSave(const std::optional<Product>& previous, const Product& saved);
    // Appends a retail price to the product's price history.
    void _recordInitialPrice(std::int64_t productId, Money price);

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    CostingService& costing_;
    // Shared with every repository of the same database file, the readers' included.
    std::shared_ptr<ProductSearchIndex> index_;
    AppClock clock_;
};

}  // namespace kavro
