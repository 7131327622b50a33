/*
 * Keeps stock batches per product and the cost they carry: a receipt inserts a batch with its unit
 * cost and rest, an issue takes from open batches oldest first and logs each take in
 * stock_batch_consumption, and the product's average cost is rewritten after each change.
 * Operations read the open batches once into OpenBatch values, update rows and values together as
 * they consume, and recompute the average from those values, falling back to the stored average
 * when nothing is held. revertDocument replays a document's moves backwards; settleBatches aligns
 * batch rests with the product's stock.
 */
#include "data/stock/costing_service.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "domain/stock/quantity_rounding.h"

namespace kavro {

namespace {

// Quantities below this are rounding noise: a batch is used up, an issue is covered.
constexpr double quantityTolerance = 1e-9;
// Thirty days of seconds, 2,592,000, added to the current instant to find batches expiring soon.
constexpr Instant expiryHorizon = 30 * 24 * 60 * 60;

// Kopecks of a real-valued amount, half away from zero.
Money roundedKopecks(double minor) { return Money::fromMinor(static_cast<std::int64_t>(std::llround(minor))); }

double numberOf(const SqlValue& value) { return value.toDouble().value_or(0.0); }

// The left joins keep batches whose supplier or product row is gone, with an empty name and unit.
const char* const batchColumns =
    "SELECT b.*, COALESCE(s.name, '') AS supplier_name, COALESCE(p.unit, '') AS unit FROM stock_batches b "
    "LEFT JOIN suppliers s ON s.id = b.supplier_id LEFT JOIN products p ON p.id = b.product_id ";

std::vector<Batch> batchesFrom(const std::vector<SqlRow>& rows) {
    std::vector<Batch> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows) out.push_back(Batch::fromMap(row));
    return out;
}

}  // namespace

// Refuses a source that tests false, so _db calls it without a check.
CostingService::CostingService(ConnectionSource db) : db_(std::move(db)) {
    if (!db_) throw std::invalid_argument("CostingService needs a connection source");
}

SqliteConnection& CostingService::_db() { return db_(); }

std::int64_t CostingService::receive(Money unitCost, std::int64_t productId, double quantity,
                                     const std::string& batchNumber, std::optional<std::int64_t> documentId,
                                     std::optional<std::int64_t> supplierId) {
    return receive(unitCost, productId, quantity,
                   Arrival{.batchNumber = batchNumber, .documentId = documentId, .supplierId = supplierId});
}

std::int64_t CostingService::receive(Money unitCost, std::int64_t productId, double quantity, const Arrival& arrival) {
    // Written as !(quantity > 0) so NaN is refused along with zero and negatives.
    if (!(quantity > 0)) throw FormatException("Количество поступления должно быть больше нуля");
    return _receive(unitCost, productId, quantity, arrival, _openBatches(productId));
}

std::int64_t CostingService::receiveAtAverage(std::int64_t productId, double quantity, const Arrival& arrival) {
    if (!(quantity > 0)) throw FormatException("Количество поступления должно быть больше нуля");
    // The open batches are read once: for the average the goods come at and for the one after.
    std::vector<OpenBatch> open = _openBatches(productId);
    // The held average becomes the unit cost; with nothing held, the stored average or card price
    // is used.
    const std::optional<Money> held = _heldAverage(open);
    return _receive(held ? *held : _storedAverage(productId), productId, quantity, arrival, std::move(open));
}

// Inserts one batch for the whole arrival but counts as used the part covering negative stock.
// Stock before -3 and quantity 5 give a shortfall of 3: a batch of 5 with qty_left 2 and a
// 'shortfall' row of 3 at this cost; with stock before -10 all 5 are shortfall and the batch opens
// empty.
std::int64_t CostingService::_receive(Money unitCost, std::int64_t productId, double quantity, const Arrival& arrival,
                                      std::vector<OpenBatch> open) {
    quantity = roundedQuantity(quantity);
    double shortfall = roundedQuantity(std::min(quantity, std::max(0.0, -arrival.stockBefore)));
    // Tiny shortfalls vanish and near-whole ones take everything, so no batch opens with a
    // noise-sized rest.
    if (shortfall <= quantityTolerance) shortfall = 0;
    if (quantity - shortfall <= quantityTolerance) shortfall = quantity;
    const double left = roundedQuantity(quantity - shortfall);

    SqliteConnection& db = _db();
    db.execute(
        "INSERT INTO stock_batches (product_id, document_id, supplier_id, cost_minor, qty, qty_left, "
        "expires_at, batch_number, supplier_document) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, '')",
        {productId, arrival.documentId, arrival.supplierId, unitCost.minor(), quantity, left, arrival.batchNumber});
    // Read at once, before the consumption insert changes the last row id.
    const std::int64_t batchId = db.lastInsertRowid();
    if (shortfall > 0) {
        db.execute(
            "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor) "
            "VALUES (?, ?, 'shortfall', NULL, ?, ?)",
            {batchId, productId, shortfall, unitCost.minor()});
    }
    // The new batch joins the in-memory list so the average includes it without reading again.
    open.push_back({batchId, static_cast<double>(unitCost.minor()), unitCost, left});
    const std::optional<Money> after = _heldAverage(open);
    _storeAverage(productId, after ? *after : _storedAverage(productId));
    return batchId;
}

// Takes from the batches in the order given, oldest first as _openBatches returns them, writing
// qty_left, the in-memory rest and a consumption row at each batch's cost. Taking 4 from 3 at 100
// and 5 at 150 kopecks takes 3 then 1, cost 450, rest 0; rest is what the batches could not cover.
CostingService::Taken CostingService::_consume(std::int64_t productId, std::vector<OpenBatch>& open, double quantity,
                                               const std::string& refType, std::optional<std::int64_t> refId) {
    SqliteConnection& db = _db();
    Taken taken{.rest = roundedQuantity(quantity), .cost = Money::zero};
    for (OpenBatch& batch : open) {
        if (taken.rest <= quantityTolerance) break;
        // A split over batches is figured to the thousandth, or each rest carries the noise of
        // the differences before it (0.8 − 0.3 leaves 0.5000000000000001).
        const double take = roundedQuantity(std::min(batch.left, taken.rest));
        if (!(take > 0)) continue;
        batch.left = roundedQuantity(batch.left - take);
        db.execute("UPDATE stock_batches SET qty_left = ? WHERE id = ?", {batch.left, batch.id});
        db.execute(
            "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {batch.id, productId, refType, refId, take, batch.unitCost.minor()});
        taken.cost += batch.unitCost.multiply(take);
        taken.rest = roundedQuantity(taken.rest - take);
    }
    return taken;
}

CostOfGoods CostingService::issue(std::int64_t productId, std::int64_t refId, const std::string& refType,
                                  double quantity) {
    return issue(productId, refId, refType, quantity, method());
}

// Under the average method the batches are still consumed but the total becomes average ×
// quantity. The unit cost is total over quantity, half away from zero: 450 kopecks for 4 gives
// 112.5, so 113.
CostOfGoods CostingService::issue(std::int64_t productId, std::int64_t refId, const std::string& refType,
                                  double quantity, CostingMethod method) {
    quantity = roundedQuantity(quantity);
    // Zero, negative or NaN quantities touch no row and return an empty result.
    if (!(quantity > 0)) return {};
    // The open batches are read once: the average before the issue, the consumption and the
    // average after it all come from these rows. The stored average is read only when no batch
    // holds anything, and is not changed until the end, so it is the same before and after.
    std::vector<OpenBatch> open = _openBatches(productId);
    std::optional<Money> stored;
    // Memoised, so the products row is read at most once per issue and only when no batch holds
    // stock.
    const auto storedAverage = [&] {
        if (!stored) stored = _storedAverage(productId);
        return *stored;
    };
    const std::optional<Money> held = _heldAverage(open);
    const Money average = held ? *held : storedAverage();

    const Taken taken = _consume(productId, open, quantity, refType, refId);
    Money total = taken.cost;
    // Stock sold beyond the recorded batches is priced at the average from before the issue.
    if (taken.rest > quantityTolerance) total += average.multiply(taken.rest);
    if (method == CostingMethod::average) total = average.multiply(quantity);

    const std::optional<Money> after = _heldAverage(open);
    // Once every batch is used up, the stored value is written back unchanged.
    _storeAverage(productId, after ? *after : storedAverage());
    return {total, roundedKopecks(static_cast<double>(total.minor()) / quantity)};
}

// Replays the moves newest first while tracking each card's stock. Undoing an incoming move takes
// out only what the card still holds, from this document's batches first; undoing an outgoing one
// first lifts a negative card to zero, then returns the rest to the batches it came from, latest
// take first. Averages of all touched products are recomputed at the end.
void CostingService::revertDocument(std::int64_t documentId, const std::vector<DocumentMove>& moves) {
    SqliteConnection& db = _db();
    // The cards as they stand before the cancellation, followed as each row is undone.
    std::map<std::int64_t, double> stock;
    // Each card is read once; later moves of the same product see the running value.
    for (const DocumentMove& move : moves) {
        if (!stock.contains(move.productId)) {
            stock[move.productId] = numberOf(db.scalar("SELECT stock FROM products WHERE id = ?", {move.productId}));
        }
    }
    // What the document took from each batch, per product in the order taken. A batch whose own
    // document is cancelled was closed by that cancellation: reopening it would bring back goods
    // that never came.
    struct TakenFrom {
        std::int64_t batchId;
        double quantity;
        Money unitCost;
        bool closed;
    };
    std::map<std::int64_t, std::vector<TakenFrom>> takenByProduct;
    // ORDER BY c.id keeps takes in the order made, which the loop below walks backwards.
    for (const SqlRow& row :
         db.query("SELECT c.batch_id, c.product_id, c.qty, c.cost_minor, "
                  "EXISTS (SELECT 1 FROM documents d WHERE d.id = b.document_id AND d.status = 'cancelled') AS closed "
                  "FROM stock_batch_consumption c JOIN stock_batches b ON b.id = c.batch_id "
                  "WHERE c.ref_type = 'document' AND c.ref_id = ? ORDER BY c.id",
                  {documentId})) {
        if (!row["product_id"].isInteger()) continue;
        takenByProduct[row["product_id"].integer()].push_back({row["batch_id"].integer(), numberOf(row["qty"]),
                                                               Money::fromSql(row["cost_minor"]),
                                                               row["closed"].integer() != 0});
    }

    std::set<std::int64_t> touched;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        const std::int64_t productId = move->productId;
        double& card = stock[productId];
        touched.insert(productId);
        if (move->quantity > 0) {
            // What the card no longer holds was never in the batches.
            const double leaving = roundedQuantity(std::min(move->quantity, std::max(0.0, card)));
            card = roundedQuantity(card - move->quantity);
            if (leaving <= quantityTolerance) continue;
            // Passing documentId puts the document's own batches first, so the goods it brought in
            // are the ones removed.
            std::vector<OpenBatch> open = _openBatches(productId, documentId);
            _consume(productId, open, leaving, "document_cancel", documentId);
            continue;
        }
        const double quantity = -move->quantity;
        // Goods coming back make up a shortfall first; only the rest goes back into batches.
        double back = roundedQuantity(quantity - std::min(quantity, std::max(0.0, -card)));
        card = roundedQuantity(card + quantity);
        std::vector<TakenFrom>& taken = takenByProduct[productId];
        for (auto from = taken.rbegin(); from != taken.rend() && back > quantityTolerance; ++from) {
            const double give = roundedQuantity(std::min(from->quantity, back));
            if (!(give > 0)) continue;
            from->quantity = roundedQuantity(from->quantity - give);
            back = roundedQuantity(back - give);
            // A closed batch stays closed; the goods return as a fresh batch at that batch's cost.
            if (from->closed) {
                receive(from->unitCost, productId, give);
                continue;
            }
            // Reopens the batch by the amount given and logs the return as a negative
            // 'document_cancel' row.
            const double left = numberOf(db.scalar("SELECT qty_left FROM stock_batches WHERE id = ?", {from->batchId}));
            db.execute("UPDATE stock_batches SET qty_left = ? WHERE id = ?",
                       {roundedQuantity(left + give), from->batchId});
            db.execute(
                "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, cost_minor) "
                "VALUES (?, ?, 'document_cancel', ?, ?, ?)",
                {from->batchId, productId, documentId, -give, from->unitCost.minor()});
        }
        // Taken beyond the batches when they fell short of the card (older files): back at the average.
        if (back > quantityTolerance) receiveAtAverage(productId, back, {});
    }
    // Runs once per product after all moves, so each average reflects the final batches.
    for (const std::int64_t productId : touched) _refreshAverage(productId);
}

// Aligns the batches' total rest with the product's stock, taken as zero when negative: rests of 7
// against stock 5 consume 2 as 'reconcile', rests of 3 against stock 5 receive the missing 2 at
// the held average.
void CostingService::settleBatches(std::int64_t productId, const std::string& batchNumber) {
    const double stock = numberOf(_db().scalar("SELECT stock FROM products WHERE id = ?", {productId}));
    std::vector<OpenBatch> open = _openBatches(productId);
    double held = 0;
    for (const OpenBatch& batch : open) held += batch.left;
    held = roundedQuantity(held);
    const double wanted = roundedQuantity(std::max(0.0, stock));
    if (held > wanted + quantityTolerance) {
        _consume(productId, open, roundedQuantity(held - wanted), "reconcile", std::nullopt);
        const std::optional<Money> after = _heldAverage(open);
        _storeAverage(productId, after ? *after : _storedAverage(productId));
    } else if (held < wanted - quantityTolerance) {
        const std::optional<Money> average = _heldAverage(open);
        _receive(average ? *average : _storedAverage(productId), productId, roundedQuantity(wanted - held),
                 Arrival{.batchNumber = batchNumber}, std::move(open));
    }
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
    // Fractional quantities make the sum fractional kopecks; it is rounded once at the end.
    return roundedKopecks(numberOf(value));
}

std::vector<Batch> CostingService::expiring() {
    const std::string horizon = Period::formatForSql(AppClock().now() + expiryHorizon);
    // As in stockValue: the rest of a deleted product's batch is no longer on the shelf.
    return batchesFrom(_db().query(std::string(batchColumns) +
                                       "WHERE b.qty_left > 0 AND b.expires_at IS NOT NULL AND b.expires_at <= ? "
                                       "AND p.id IS NOT NULL ORDER BY b.expires_at, b.id",
                                   {horizon}));
}

std::vector<Batch> CostingService::batchesOf(std::int64_t productId) {
    return batchesFrom(
        _db().query(std::string(batchColumns) + "WHERE b.product_id = ? ORDER BY b.received_at, b.id", {productId}));
}

CostingMethod CostingService::method() {
    const SqlValue value = _db().scalar("SELECT value FROM settings WHERE key = 'costing_method'");
    // A missing setting is parsed from an empty string; the method that gives is up to
    // parseCostingMethod.
    return parseCostingMethod(value.isNull() ? std::string() : value.text());
}

std::vector<CostingService::OpenBatch> CostingService::_openBatches(std::int64_t productId,
                                                                    std::optional<std::int64_t> documentFirst) {
    // document_id IS NOT ? is 0 for that document's batches and 1 for all others, batches with no
    // document included, so its batches sort first.
    CachedStatement rows =
        documentFirst ? _db().cached(
                            "SELECT id, cost_minor, qty_left FROM stock_batches WHERE product_id = ? AND qty_left > 0 "
                            "ORDER BY document_id IS NOT ?, received_at, id")
                      : _db().cached(
                            "SELECT id, cost_minor, qty_left FROM stock_batches WHERE product_id = ? AND qty_left > 0 "
                            "ORDER BY received_at, id");
    rows->bind(1, productId);
    if (documentFirst) rows->bind(2, *documentFirst);
    std::vector<OpenBatch> open;
    while (rows->step()) {
        const SqlValue cost = rows->column(1);
        // cost_minor is kept both as a number for averaging and as Money for pricing takes.
        open.push_back(
            {rows->column(0).toInt().value_or(0), numberOf(cost), Money::fromSql(cost), numberOf(rows->column(2))});
    }
    return open;
}

// Rest-weighted mean cost in kopecks, half away from zero: 2 at 100 and 3 at 150 give 650 / 5 =
// 130. Empty when the rests add to no more than the tolerance.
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
    // A product whose row is gone prices at zero.
    if (!product) return Money::zero;
    const Money stored = Money::fromSql((*product)["avg_cost_minor"]);
    // A stored average of zero counts as unset.
    return stored != Money::zero ? stored : Money::fromSql((*product)["cost_minor"]);
}

void CostingService::_refreshAverage(std::int64_t productId) { _storeAverage(productId, averageCost(productId)); }

void CostingService::_storeAverage(std::int64_t productId, Money average) {
    _db().execute("UPDATE products SET avg_cost_minor = ? WHERE id = ?", {average.minor(), productId});
}

}  // namespace kavro
