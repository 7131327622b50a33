#include "data/repositories/products/products_repository.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/errors/format_exception.h"
#include "core/money/typed_amount.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/read_transaction.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/models/row_fields.h"
#include "domain/stock/counted_units.h"
#include "domain/stock/quantity_rounding.h"
#include "domain/stock/typed_quantity.h"

namespace kavro {

namespace {

const char* const kOpeningStock = "Начальный остаток";
const char* const kNotFoundMessage = "Товар не найден";
// Also written when a later save changes the price: nothing reads the reason.
const char* const kPriceReason = "Цена при создании товара";
const char* const kDefaultUnit = "шт";
// What Product reads, for the lists that may return thousands of rows, of the products named `table`.
std::string productColumns(const std::string& table) {
    std::string columns;
    for (const char* column : {"id", "name", "barcode", "sku", "category", "unit", "price_minor", "cost_minor", "stock",
                               "min_stock", "archived", "wholesale_price_minor", "min_price_minor", "max_stock",
                               "manufacturer", "country", "storage_place"}) {
        columns += (columns.empty() ? "" : ", ") + table + "." + column;
    }
    return columns;
}

// A product from a row of productColumns, read by position by the rules of Product::fromMap.
Product productAt(const SqliteStatement& row) {
    const auto number = [&](int column) { return RowFields::numberOf(row.column(column)); };
    return Product({
        .id = row.column(0).integer(),
        .name = row.text(1),
        .barcode = row.text(2),
        .sku = row.text(3),
        .category = row.text(4),
        .unit = row.isNull(5) ? std::string(kDefaultUnit) : row.text(5),
        .priceMoney = Money::fromSql(row.column(6)),
        .costMoney = Money::fromSql(row.column(7)),
        .stock = number(8),
        .minStock = number(9),
        .archived = number(10) == 1.0,
        .wholesalePriceMoney = Money::fromSql(row.column(11)),
        .minPriceMoney = Money::fromSql(row.column(12)),
        .maxStock = number(13),
        .manufacturer = row.text(14),
        .country = row.text(15),
        .storagePlace = row.text(16),
    });
}

// Builds each product as its row is stepped, so a long list is never held twice.
std::vector<Product> productsOf(SqliteConnection& db, const std::string& sql, const std::vector<SqlValue>& params) {
    CachedStatement statement = db.cached(sql);
    statement->bindAll(params);
    std::vector<Product> products;
    while (statement->step()) products.push_back(Product::fromMap(statement->row()));
    return products;
}

// An optional text column: trimmed, NULL when nothing is left.
SqlValue textOrNull(const std::string& text) {
    std::string trimmed = trim(text);
    return trimmed.empty() ? SqlValue() : SqlValue(std::move(trimmed));
}

// The card's stored forms of what the user typed.
struct StoredProduct {
    std::string name;
    SqlValue barcode;
    SqlValue sku;
    std::string category;
    std::string unit;
    std::string manufacturer;
    std::string country;
    std::string storagePlace;
};

StoredProduct storedFormOf(const ProductInput& input) {
    std::string unit = trim(input.unit);
    return {trim(input.name),
            textOrNull(input.barcode),
            textOrNull(input.sku),
            trim(input.category),
            unit.empty() ? std::string(kDefaultUnit) : unit,
            trim(input.manufacturer),
            trim(input.country),
            trim(input.storagePlace)};
}

void validate(const ProductInput& input, const StoredProduct& stored, SqliteConnection& db) {
    if (looksBlank(stored.name)) throw FormatException("Введите название товара");
    const std::pair<const std::string&, const char*> texts[] = {
        {input.name, "Название"},  {input.barcode, "Штрихкод"},
        {input.sku, "Артикул"},    {input.category, "Категория"},
        {input.unit, "Единица"},   {input.manufacturer, "Производитель"},
        {input.country, "Страна"}, {input.storagePlace, "Место хранения"},
    };
    // As stored: a tab or a line break a scanner or a paste leaves around a code is trimmed away.
    for (const auto& [text, field] : texts) requireTypedText(trim(text), field);
    if (input.price < Money::zero || input.cost < Money::zero || input.minStock < 0 || input.openingStock < 0 ||
        input.wholesalePrice < Money::zero || input.minPrice < Money::zero || input.maxStock < 0) {
        throw FormatException("Цена и количество не могут быть отрицательными");
    }
    // NaN passes every comparison above, and a huge opening stock breaks the average cost.
    for (double quantity : {input.minStock, input.maxStock, input.openingStock}) requireTypedQuantity(quantity);
    // Only a new card takes its opening stock; an edit passes whatever the card shows.
    if (!input.id) requireWholeIfCounted(stored.unit, input.openingStock);
    for (Money amount : {input.price, input.cost, input.wholesalePrice, input.minPrice}) requireTypedAmount(amount);
    if (input.minPrice > Money::zero && input.price < input.minPrice) {
        throw FormatException("Минимальная цена не может быть выше розничной");
    }
    if (input.maxStock > 0 && input.minStock > input.maxStock) {
        throw FormatException("Максимальный остаток не может быть меньше минимального");
    }
    if (!stored.barcode.isNull()) {
        const SqlValue taken =
            db.scalar("SELECT 1 FROM products WHERE barcode = ? AND archived = 0 AND (? IS NULL OR id <> ?) LIMIT 1",
                      {stored.barcode, input.id, input.id});
        if (!taken.isNull()) throw FormatException("Такой штрихкод уже используется");
    }
}

}  // namespace

ProductsRepository::ProductsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                       CostingService& costing)
    : database_(database), steps_(steps), audit_(audit), costing_(costing), index_(ProductSearchIndex::of(database)) {}

ProductsRepository::~ProductsRepository() { index_->release(database_); }

SqliteConnection& ProductsRepository::_db() { return database_.db(); }

std::vector<Product> ProductsRepository::listProducts(bool archived, const std::string& search) {
    return _listing(archived, search, 0, -1, false).products;
}

ProductPage ProductsRepository::listProductsPage(bool archived, const std::string& search, std::int64_t offset,
                                                 std::int64_t limit) {
    if (offset < 0 || limit < 0) throw std::invalid_argument("listProductsPage: negative offset or limit");
    return _listing(archived, search, offset, limit, true);
}

ProductPage ProductsRepository::_listing(bool archived, const std::string& search, std::int64_t offset,
                                         std::int64_t limit, bool withTotal) {
    // A NUL, a control or a direction character is in no name (the full-text query would fail
    // on a NUL): they are left out of the search rather than refused.
    const std::string text = trim(withoutRefusedCharacters(search));
    requireTypedText(text, "Поиск", kMaxSearchText);
    const int flag = archived ? 1 : 0;
    SqliteConnection& db = _db();
    // The typed text is a LIKE pattern as it stands: "%" and "_" stay wildcards.
    const ProductSearchIndex::Search wanted = ProductSearchIndex::searchFor(db, text);
    ProductPage page;

    // Through the index when it holds exactly the products of the snapshot this listing reads; a
    // few tries, since the file may be rebuilt or have to catch up on a change meanwhile.
    for (int attempt = 0; attempt < 3 && index_->attach(db); ++attempt) {
        ProductSearchIndex::Step step = ProductSearchIndex::Step::elsewhere;
        std::int64_t productsVersion = 0;
        bool broken = false;
        {
            // The page and its rows are read as one snapshot, with one lock for the whole list.
            const ReadTransaction read(db);
            try {
                step = index_->stepOf(db, productsVersion);
                if (step == ProductSearchIndex::Step::inStep) {
                    static const std::string columns = productColumns("p");
                    ProductSearchIndex::Rows rows{
                        .columns = columns,
                        .expect = [&](std::int64_t count) { page.products.reserve(static_cast<std::size_t>(count)); },
                        .read = [&](const SqliteStatement& row) { page.products.push_back(productAt(row)); },
                    };
                    const ProductSearchIndex::Found found =
                        index_->find(db, archived, wanted, offset, limit, withTotal, rows);
                    if (found.complete) {
                        page.total = found.total;
                        return page;
                    }
                    broken = true;
                    page = {};
                }
            } catch (const SqliteError& error) {
                // A read stopped from outside (to give way to another) stops here too; the file
                // has done nothing wrong.
                if (error.primaryCode() == SQLITE_INTERRUPT) throw;
                // The index is only a cache: a file that fails to read is built again, and this
                // listing comes from the table.
                if (error.primaryCode() == SQLITE_BUSY || error.primaryCode() == SQLITE_LOCKED) break;
                broken = true;
            }
        }
        // Outside the read: the file is detached, which no open transaction allows.
        if (broken) {
            index_->failed(db);
            break;
        }
        if (step == ProductSearchIndex::Step::elsewhere) {
            index_->detach(db);
            continue;
        }
        // Behind: the worker catches up. A transaction's own changes it cannot see until they are
        // committed, so there the table answers.
        if (!db.autocommit() || !index_->waitFor(productsVersion)) break;
    }

    // Without the index: folding every name and sorting them all, far slower on a big catalogue.
    const std::string matches = text.empty()
                                    ? std::string()
                                    : " AND (ulike(?2, products.name) OR ulike(?2, COALESCE(products.barcode, '')) "
                                      "OR ulike(?2, COALESCE(products.sku, '')))";
    const std::string from = " FROM products WHERE products.archived = ?1" + matches;
    {
        CachedStatement rows = db.cached("SELECT " + productColumns("products") + from +
                                         " ORDER BY products.name COLLATE RUNOCASE, products.id LIMIT ?3 OFFSET ?4");
        rows->bindAll({flag, wanted.pattern, limit, offset});
        while (rows->step()) page.products.push_back(productAt(*rows));
    }
    if (withTotal) {
        // Without a text the count names no pattern, and a value bound to no parameter is refused.
        page.total = db.scalar("SELECT COUNT(*)" + from,
                               text.empty() ? std::vector<SqlValue>{flag} : std::vector<SqlValue>{flag, wanted.pattern})
                         .integer();
    }
    return page;
}

std::optional<int> ProductsRepository::searchIndexProgress() const { return index_->buildProgress(); }

void ProductsRepository::waitForSearchIndex() { index_->waitUntilReady(_db()); }

std::optional<Product> ProductsRepository::productByBarcode(const std::string& code) {
    const std::string barcode = trim(code);
    // An empty code names no product, though an old row may still store one.
    if (barcode.empty()) return std::nullopt;
    const std::optional<SqlRow> row =
        _db().queryOne("SELECT * FROM products WHERE barcode = ? AND archived = 0 ORDER BY id LIMIT 1", {barcode});
    if (!row) return std::nullopt;
    return Product::fromMap(*row);
}

std::vector<Product> ProductsRepository::productsByBarcode(const std::string& code) {
    const std::string barcode = trim(code);
    if (barcode.empty()) return {};
    return productsOf(_db(), "SELECT * FROM products WHERE barcode = ? ORDER BY archived, id", {barcode});
}

Product ProductsRepository::saveProduct(const ProductInput& input) {
    const StoredProduct stored = storedFormOf(input);
    validate(input, stored, _db());

    Product saved = database_.transaction([&]() -> Product {
        std::optional<Product> previous;
        std::int64_t id = 0;
        if (!input.id) {
            const double openingStock = roundedQuantity(input.openingStock);
            _db().execute(
                "INSERT INTO products (name, barcode, sku, category, unit, price_minor, cost_minor, stock, "
                "min_stock, wholesale_price_minor, min_price_minor, max_stock, manufacturer, country, "
                "storage_place, archived, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
                {stored.name, stored.barcode, stored.sku, stored.category, stored.unit, input.price.minor(),
                 input.cost.minor(), openingStock, input.minStock, input.wholesalePrice.minor(), input.minPrice.minor(),
                 input.maxStock, stored.manufacturer, stored.country, stored.storagePlace,
                 Period::formatForSql(clock_.now())});
            id = _db().lastInsertRowid();
            if (openingStock > 0) {
                steps_.recordMovement(id, StockMovementType::in, kOpeningStock, MovementRef::none, std::nullopt,
                                      openingStock);
                costing_.receive(input.cost, id, openingStock, kOpeningStock);
            }
            _recordInitialPrice(id, input.price);
        } else {
            id = *input.id;
            previous = steps_.productOrNull(id);
            if (!previous) throw FormatException(kNotFoundMessage);
            // Stock and the archive flag are never changed by a save.
            _db().execute(
                "UPDATE products SET name = ?, barcode = ?, sku = ?, category = ?, unit = ?, price_minor = ?, "
                "cost_minor = ?, min_stock = ?, wholesale_price_minor = ?, min_price_minor = ?, max_stock = ?, "
                "manufacturer = ?, country = ?, storage_place = ?, updated_at = ? WHERE id = ?",
                {stored.name, stored.barcode, stored.sku, stored.category, stored.unit, input.price.minor(),
                 input.cost.minor(), input.minStock, input.wholesalePrice.minor(), input.minPrice.minor(),
                 input.maxStock, stored.manufacturer, stored.country, stored.storagePlace,
                 Period::formatForSql(clock_.now()), id});
            if (previous->priceMoney() != input.price) _recordInitialPrice(id, input.price);
        }
        const std::optional<Product> saved = steps_.productOrNull(id);
        if (!saved) throw FormatException(kNotFoundMessage);
        _auditProductSave(previous, *saved);
        return *saved;
    });
    index_->changed();
    return saved;
}

void ProductsRepository::archiveProduct(std::int64_t id) {
    database_.transaction([&] {
        const std::optional<Product> product = steps_.productOrNull(id);
        if (!product) throw FormatException(kNotFoundMessage);
        _db().execute("UPDATE products SET archived = 1 WHERE id = ?", {id});
        audit_.record("product.archived", "product", {.entityId = id, .oldValue = product->name()});
    });
    index_->changed();
}

void ProductsRepository::restoreProduct(std::int64_t id) {
    database_.transaction([&] {
        const std::optional<Product> product = steps_.productOrNull(id);
        if (!product) throw FormatException(kNotFoundMessage);
        _db().execute("UPDATE products SET archived = 0 WHERE id = ?", {id});
        audit_.record("product.restored", "product", {.entityId = id, .newValue = product->name()});
    });
    index_->changed();
}

void ProductsRepository::deleteProducts(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return;
    database_.transaction([&] {
        for (const std::int64_t id : ids) {
            const std::optional<Product> product = steps_.productOrNull(id);
            if (!product) throw FormatException(kNotFoundMessage);
            SqliteConnection& db = _db();
            db.execute("UPDATE sale_items SET product_id = NULL WHERE product_id = ?", {id});
            db.execute("UPDATE document_items SET product_id = NULL WHERE product_id = ?", {id});
            db.execute("UPDATE stock_batch_consumption SET product_id = NULL WHERE product_id = ?", {id});
            // The journal and the batches outlive the card, so they keep its name.
            for (const char* table : {"stock_movements", "stock_batches"}) {
                const std::string name = table;
                db.execute("UPDATE " + name + " SET product_name = ? WHERE product_id = ? AND product_name = ''",
                           {product->name(), id});
                db.execute("UPDATE " + name + " SET product_id = NULL WHERE product_id = ?", {id});
            }
            db.execute("DELETE FROM products WHERE id = ?", {id});
            audit_.record("product.deleted", "product", {.entityId = id, .oldValue = product->name()});
        }
    });
    index_->changed();
}

UsageCounts ProductsRepository::productUsage(std::int64_t id) {
    SqliteConnection& db = _db();
    const auto count = [&](const char* sql) { return db.scalar(sql, {id}).toInt().value_or(0); };
    return {count("SELECT COUNT(*) FROM document_items WHERE product_id = ?"),
            count("SELECT COUNT(*) FROM sale_items WHERE product_id = ?")};
}

std::string ProductsRepository::generateUniqueProductCode() {
    // The clock counts whole seconds, so within one second the attempt number keeps codes apart.
    const std::int64_t micros = clock_.now() * 1'000'000;
    std::string digits = std::to_string(micros < 0 ? -micros : micros);
    if (digits.size() > 13) digits = digits.substr(digits.size() - 13);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = "U" + digits;
        if (attempt > 0) candidate += std::to_string(attempt);
        const SqlValue taken = _db().scalar("SELECT 1 FROM products WHERE barcode = ? LIMIT 1", {candidate});
        if (taken.isNull()) return candidate;
    }
    throw FormatException("Не удалось создать уникальный код");
}

void ProductsRepository::_auditProductSave(const std::optional<Product>& previous, const Product& saved) {
    AuditService& log = audit_;
    if (!previous) {
        log.record("product.created", "product",
                   {.entityId = saved.id(), .newValue = saved.name() + ", " + saved.priceMoney().toString()});
        return;
    }
    if (previous->priceMoney() != saved.priceMoney()) {
        log.record("product.price", "product",
                   {.entityId = saved.id(),
                    .oldValue = previous->priceMoney().toString(),
                    .newValue = saved.priceMoney().toString(),
                    .reason = saved.name()});
    }
    if (previous->costMoney() != saved.costMoney()) {
        log.record("product.cost", "product",
                   {.entityId = saved.id(),
                    .oldValue = previous->costMoney().toString(),
                    .newValue = saved.costMoney().toString(),
                    .reason = saved.name()});
    }
    // Wholesale and minimum price, maximum stock and the maker's details are not audited as a change.
    if (previous->name() != saved.name() || previous->barcode() != saved.barcode() || previous->sku() != saved.sku() ||
        previous->category() != saved.category() || previous->unit() != saved.unit() ||
        previous->minStock() != saved.minStock()) {
        log.record("product.changed", "product",
                   {.entityId = saved.id(), .oldValue = previous->name(), .newValue = saved.name()});
    }
}

void ProductsRepository::_recordInitialPrice(std::int64_t productId, Money price) {
    const std::string now = Period::formatForSql(clock_.now());
    _db().execute(
        "INSERT INTO product_prices (product_id, kind, price_minor, starts_at, applied_at, reason) "
        "VALUES (?, 'retail', ?, ?, ?, ?)",
        {productId, price.minor(), now, now, kPriceReason});
}

}  // namespace kavro
