#include "data/stock/costing_service.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// Quantities below this are rounding noise: a batch is used up, an issue is covered.
constexpr double quantityTolerance = 1e-9;
constexpr Instant expiryHorizon = 30 * 24 * 60 * 60;

// Kopecks of a real-valued amount, half away from zero.
Money roundedKopecks(double minor) { return Money::fromMinor(static_cast<std::int64_t>(std::llround(minor))); }

double numberOf(const SqlValue& value) { return value.toDouble().value_or(0.0); }

const char* const batchColumns =
    "SELECT b.*, COALESCE(s.name, '') AS supplier_name FROM stock_batches b "
    "LEFT JOIN suppliers s ON s.id = b.supplier_id ";

std::vector<Batch> batchesFrom(const std::vector<SqlRow>& rows) {
    std::vector<Batch> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows) out.push_back(Batch::fromMap(row));
    return out;
}

}  // namespace

CostingService::CostingService(ConnectionSource db) : db_(std::move(db)) {
    if (!db_) throw std::invalid_argument("CostingService needs a connection source");
}

SqliteConnection& CostingService::_db() { return db_(); }

std::int64_t CostingService::receive(Money unitCost, std::int64_t productId, double quantity,
                                     const std::string& batchNumber, std::optional<std::int64_t> documentId,
                                     std::optional<std::int64_t> supplierId) {
    if (!(quantity > 0)) throw FormatException("Количество поступления должно быть больше нуля");
    SqliteConnection& db = _db();
    db.execute(
        "INSERT INTO stock_batches (product_id, document_id, supplier_id, cost_minor, qty, qty_left, "
        "expires_at, batch_number, supplier_document) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, '')",
        {productId, documentId, supplierId, unitCost.minor(), quantity, quantity, batchNumber});
    const std::int64_t batchId = db.lastInsertRowid();
    _refreshAverage(productId);
    return batchId;
}

std::optional<std::int64_t> CostingService::receiveBack(Money unitCost, std::int64_t productId, double quantity,
                                                        const std::string& batchNumber) {
    const double stock = _db().scalar("SELECT stock FROM products WHERE id = ?", {productId}).toDouble().value_or(0.0);
    double held = 0;
    for (const OpenBatch& batch : _openBatches(productId)) held += batch.left;
    const double uncovered = std::min(quantity, stock - held);
    if (!(uncovered > quantityTolerance)) return std::nullopt;
    return receive(unitCost, productId, uncovered, batchNumber);
}

CostOfGoods CostingService::issue(std::int64_t productId, std::int64_t refId, const std::string& refType,
                                  double quantity) {
    return issue(productId, refId, refType, quantity, method());
}

CostOfGoods CostingService::issue(std::int64_t productId, std::int64_t refId, const std::string& refType,
                                  double quantity, CostingMethod method) {
    if (!(quantity > 0)) return {};
    // The open batches are read once: the average before the issue, the consumption and the
    // average after it all come from these rows. The stored average is read only when no batch
    // holds anything, and is not changed until the end, so it is the same before and after.
    std::vector<OpenBatch> open = _openBatches(productId);
    std::optional<Money> stored;
    const auto storedAverage = [&] {
        if (!stored) stored = _storedAverage(productId);
        return *stored;
    };
    const std::optional<Money> held = _heldAverage(open);
    const Money average = held ? *held : storedAverage();

    SqliteConnection& db = _db();
    double remaining = quantity;
    Money total;
    for (OpenBatch& batch : open) {
        if (remaining <= quantityTolerance) break;
        const double take = std::min(batch.left, remaining);
        db.execute("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?", {take, batch.id});
        db.execute(
            "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {batch.id, productId, refType, refId, take, batch.unitCost.minor()});
        batch.left -= take;
        total += batch.unitCost.multiply(take);
        remaining -= take;
    }
    // Stock sold beyond the recorded batches is priced at the average from before the issue.
    if (remaining > quantityTolerance) total += average.multiply(remaining);
    if (method == CostingMethod::average) total = average.multiply(quantity);

    const std::optional<Money> after = _heldAverage(open);
    _storeAverage(productId, after ? *after : storedAverage());
    return {total, roundedKopecks(static_cast<double>(total.minor()) / quantity)};
}

void CostingService::revertDocument(std::int64_t documentId) {
    SqliteConnection& db = _db();
    std::set<std::int64_t> touched;
    // Found through the document's products: the batches have no index of their own by document.
    const std::vector<SqlRow> received = db.query(
        "SELECT id, product_id, cost_minor, qty_left FROM stock_batches WHERE product_id IN "
        "(SELECT product_id FROM document_items WHERE document_id = ?) AND document_id = ? AND qty_left > 0 "
        "ORDER BY id",
        {documentId, documentId});
    for (const SqlRow& batch : received) {
        db.execute("UPDATE stock_batches SET qty_left = 0 WHERE id = ?", {batch["id"]});
        db.execute(
            "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor) "
            "VALUES (?, ?, 'document_cancel', ?, ?, ?)",
            {batch["id"], batch["product_id"], documentId, batch["qty_left"], batch["cost_minor"]});
        touched.insert(batch["product_id"].integer());
    }
    // A batch whose own document is cancelled was closed by that cancellation: its goods are off the
    // shelf, and reopening it would put back stock the card no longer has.
    const std::vector<SqlRow> issued = db.query(
        "SELECT c.batch_id, c.product_id, c.qty, c.cost_minor, "
        "EXISTS (SELECT 1 FROM documents d WHERE d.id = b.document_id AND d.status = 'cancelled') AS closed "
        "FROM stock_batch_consumption c "
        "JOIN stock_batches b ON b.id = c.batch_id WHERE c.ref_type = 'document' AND c.ref_id = ? ORDER BY c.id",
        {documentId});
    std::vector<const SqlRow*> homeless;
    for (const SqlRow& taken : issued) {
        if (taken["closed"].integer() != 0) {
            homeless.push_back(&taken);
            continue;
        }
        db.execute("UPDATE stock_batches SET qty_left = qty_left + ? WHERE id = ?", {taken["qty"], taken["batch_id"]});
        db.execute(
            "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor) "
            "VALUES (?, ?, 'document_cancel', ?, ?, ?)",
            {taken["batch_id"], taken["product_id"], documentId, -numberOf(taken["qty"]), taken["cost_minor"]});
        if (taken["product_id"].isInteger()) touched.insert(taken["product_id"].integer());
    }
    // After the batches reopened above, so that only what the card holds beyond them is received.
    for (const SqlRow* taken : homeless) {
        if (!(*taken)["product_id"].isInteger()) continue;
        const std::int64_t productId = (*taken)["product_id"].integer();
        receiveBack(Money::fromSql((*taken)["cost_minor"]), productId, numberOf((*taken)["qty"]));
        touched.insert(productId);
    }
    for (const std::int64_t productId : touched) _refreshAverage(productId);
}

Money CostingService::averageCost(std::int64_t productId) {
    if (const std::optional<Money> held = _heldAverage(_openBatches(productId))) return *held;
    return _storedAverage(productId);
}

Money CostingService::stockValue() {
    // Batches of deleted products keep their rest for history, but those goods are off the books.
    const SqlValue value = _db().scalar(
        "SELECT COALESCE(SUM(b.qty_left * b.cost_minor), 0) FROM stock_batches b "
        "JOIN products p ON p.id = b.product_id WHERE b.qty_left > 0");
    return roundedKopecks(numberOf(value));
}

std::vector<Batch> CostingService::expiring() {
    const std::string horizon = Period::formatForSql(AppClock().now() + expiryHorizon);
    // As in stockValue: the rest of a deleted product's batch is no longer on the shelf.
    return batchesFrom(
        _db().query(std::string(batchColumns) +
                        "WHERE b.qty_left > 0 AND b.expires_at IS NOT NULL AND b.expires_at <= ? "
                        "AND EXISTS (SELECT 1 FROM products p WHERE p.id = b.product_id) ORDER BY b.expires_at, b.id",
                    {horizon}));
}

std::vector<Batch> CostingService::batchesOf(std::int64_t productId) {
    return batchesFrom(
        _db().query(std::string(batchColumns) + "WHERE b.product_id = ? ORDER BY b.received_at, b.id", {productId}));
}

CostingMethod CostingService::method() {
    const SqlValue value = _db().scalar("SELECT value FROM settings WHERE key = 'costing_method'");
    return parseCostingMethod(value.isNull() ? std::string() : value.text());
}

std::vector<CostingService::OpenBatch> CostingService::_openBatches(std::int64_t productId) {
    CachedStatement rows = _db().cached(
        "SELECT id, cost_minor, qty_left FROM stock_batches WHERE product_id = ? AND qty_left > 0 "
        "ORDER BY received_at, id");
    rows->bind(1, productId);
    std::vector<OpenBatch> open;
    while (rows->step()) {
        const SqlValue cost = rows->column(1);
        open.push_back(
            {rows->column(0).toInt().value_or(0), numberOf(cost), Money::fromSql(cost), numberOf(rows->column(2))});
    }
    return open;
}

std::optional<Money> CostingService::_heldAverage(const std::vector<OpenBatch>& batches) {
    double quantity = 0;
    double value = 0;
    for (const OpenBatch& batch : batches) {
        if (!(batch.left > 0)) continue;
        quantity += batch.left;
        value += batch.left * batch.costMinor;
    }
    if (quantity > quantityTolerance) return roundedKopecks(value / quantity);
    return std::nullopt;
}

Money CostingService::_storedAverage(std::int64_t productId) {
    // No open batch: keep the last computed average, or fall back to the card's purchase price.
    const std::optional<SqlRow> product =
        _db().queryOne("SELECT avg_cost_minor, cost_minor FROM products WHERE id = ?", {productId});
    if (!product) return Money::zero;
    const Money stored = Money::fromSql((*product)["avg_cost_minor"]);
    return stored != Money::zero ? stored : Money::fromSql((*product)["cost_minor"]);
}

void CostingService::_refreshAverage(std::int64_t productId) { _storeAverage(productId, averageCost(productId)); }

void CostingService::_storeAverage(std::int64_t productId, Money average) {
    _db().execute("UPDATE products SET avg_cost_minor = ? WHERE id = ?", {average.minor(), productId});
}

}  // namespace kavro
