#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "domain/stock/batch.h"
#include "domain/stock/cost_of_goods.h"
#include "domain/stock/costing_method.h"

namespace kavro {

class SqliteConnection;

// Batch bookkeeping of stock: receives batches, consumes them oldest first, prices the cost of
// goods by the costing method and keeps each product's average cost. Never opens a transaction:
// every call runs inside the caller's, so a failed sale or document undoes its costing too.
class CostingService {
public:
    // Returns the current connection; asked afresh for every statement so a restore is seen.
    using ConnectionSource = std::function<SqliteConnection&()>;

    explicit CostingService(ConnectionSource db);

    // Where the goods of a batch come from, and the card's stock before they arrived.
    struct Arrival {
        std::string batchNumber{};
        std::optional<std::int64_t> documentId{};
        std::optional<std::int64_t> supplierId{};
        // Below zero, goods left the shelf beyond its batches (a receipt cancelled after its goods
        // were sold): the arriving goods make that up first, so the open batches come back to the
        // card's stock and not above it.
        double stockBefore = 0;
    };

    // Opens a batch of the quantity at the unit cost; returns its id.
    std::int64_t receive(Money unitCost, std::int64_t productId, double quantity, const std::string& batchNumber = {},
                         std::optional<std::int64_t> documentId = std::nullopt,
                         std::optional<std::int64_t> supplierId = std::nullopt);
    // A batch of the quantity of which only what exceeds the arrival's shortfall stays open; the part
    // that made the shortfall up is a consumption row of type "shortfall". Returns the batch's id.
    std::int64_t receive(Money unitCost, std::int64_t productId, double quantity, const Arrival& arrival);
    // The same at the product's average cost, figured from the open batches as they stand.
    std::int64_t receiveAtAverage(std::int64_t productId, double quantity, const Arrival& arrival);
    // Takes the quantity from the open batches, oldest first, recording what came from where.
    CostOfGoods issue(std::int64_t productId, std::int64_t refId, const std::string& refType, double quantity);
    // The same with the costing method read once by the caller, for an operation of many lines.
    CostOfGoods issue(std::int64_t productId, std::int64_t refId, const std::string& refType, double quantity,
                      CostingMethod method);
    // One journal row of a warehouse document as its cancellation undoes it: the signed quantity
    // the row moved for the product.
    struct DocumentMove {
        std::int64_t productId;
        double quantity;
    };
    // Takes a warehouse document being cancelled out of the batches, its journal rows undone from
    // the last, with the cards' stock read before the cancellation changes them. Goods it brought
    // leave the batches (its own first, then the oldest), as far as the card had them; goods it
    // took come back to the batches they came from, beyond what makes up a shortfall; those of a
    // batch whose own document was cancelled come back as a batch of their own at the cost they
    // left with. Each change is a consumption row of type "document_cancel" (negative when given
    // back), so a batch's rest still follows from its rows; then the touched averages are refreshed.
    void revertDocument(std::int64_t documentId, const std::vector<DocumentMove>& moves);
    // Brings the product's open batches to its card stock, or to nothing when the stock is below
    // zero: the excess is consumed oldest first (type "reconcile"), what is missing is received at
    // the average cost.
    void settleBatches(std::int64_t productId, const std::string& batchNumber);
    // The average unit cost of the open batches; without any, the stored average, else the card's cost.
    Money averageCost(std::int64_t productId);
    // Value of the open batches of the products that still exist.
    Money stockValue();
    // Open batches of the products that still exist expiring within 30 days, already expired ones
    // included, soonest first.
    std::vector<Batch> expiring();
    // Every batch of the product, open or used up, oldest first.
    std::vector<Batch> batchesOf(std::int64_t productId);
    CostingMethod method();

private:
    // An open batch as the issue consumes it: its rest goes down in memory as it does in the file.
    struct OpenBatch {
        std::int64_t id;
        double costMinor;  // as stored, so the average is figured as SQL would figure it
        Money unitCost;
        double left;
    };

    // What a consumption took, and what it could not.
    struct Taken {
        double rest;
        Money cost;
    };

    SqliteConnection& _db();
    // The product's open batches, oldest first; with a document, the document's own batches first.
    std::vector<OpenBatch> _openBatches(std::int64_t productId, std::optional<std::int64_t> documentFirst = {});
    // The average of what the batches still hold; none when they hold nothing.
    static std::optional<Money> _heldAverage(const std::vector<OpenBatch>& batches);
    // Inserts the batch, consumes the part that makes up the shortfall and stores the average
    // the open batches then give; `open` are the product's open batches before it.
    std::int64_t _receive(Money unitCost, std::int64_t productId, double quantity, const Arrival& arrival,
                          std::vector<OpenBatch> open);
    // Takes up to the quantity from the open batches in their order, one consumption row each.
    Taken _consume(std::int64_t productId, std::vector<OpenBatch>& open, double quantity, const std::string& refType,
                   std::optional<std::int64_t> refId);
    // The product's stored average when not zero, else its card cost; zero for no product.
    Money _storedAverage(std::int64_t productId);
    void _refreshAverage(std::int64_t productId);
    void _storeAverage(std::int64_t productId, Money average);

    ConnectionSource db_;
};

}  // namespace kavro
