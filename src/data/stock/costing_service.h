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

    // Opens a batch of the quantity at the unit cost; returns its id.
    std::int64_t receive(Money unitCost, std::int64_t productId, double quantity, const std::string& batchNumber = {},
                         std::optional<std::int64_t> documentId = std::nullopt,
                         std::optional<std::int64_t> supplierId = std::nullopt);
    // Goods coming back to stock (a sale return): a batch of the quantity at the unit cost, but of no
    // more than the card's stock, already raised by it, holds beyond the open batches. Goods whose
    // batches a cancellation closed come back to a stock a cancelled receipt took below zero, so
    // the batches never hold more than the shelf. Returns the batch's id, none when nothing is open.
    std::optional<std::int64_t> receiveBack(Money unitCost, std::int64_t productId, double quantity,
                                            const std::string& batchNumber = {});
    // Takes the quantity from the open batches, oldest first, recording what came from where.
    CostOfGoods issue(std::int64_t productId, std::int64_t refId, const std::string& refType, double quantity);
    // The same with the costing method read once by the caller, for an operation of many lines.
    CostOfGoods issue(std::int64_t productId, std::int64_t refId, const std::string& refType, double quantity,
                      CostingMethod method);
    // Takes a cancelled warehouse document out of the batches: what is still open of the batches it
    // received is closed, and what it issued (as "document") goes back to the batches it came from;
    // what came from a batch of a cancelled document goes back as receiveBack, at the cost it left with.
    // Each change leaves a consumption row of type "document_cancel" (negative when given back), so
    // a batch's rest still follows from its rows; then the touched products' averages are refreshed.
    void revertDocument(std::int64_t documentId);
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

    SqliteConnection& _db();
    // The product's open batches, oldest first.
    std::vector<OpenBatch> _openBatches(std::int64_t productId);
    // The average of what the batches still hold; none when they hold nothing.
    static std::optional<Money> _heldAverage(const std::vector<OpenBatch>& batches);
    // The product's stored average when not zero, else its card cost; zero for no product.
    Money _storedAverage(std::int64_t productId);
    void _refreshAverage(std::int64_t productId);
    void _storeAverage(std::int64_t productId, Money average);

    ConnectionSource db_;
};

}  // namespace kavro
