#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "domain/models/stock_document.h"
#include "domain/org/warehouse_stock.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/stock_discrepancy_line.h"

namespace kavro {

class AuditService;
class CostingService;
class DatabaseService;
class SharedSteps;
class SqliteConnection;

// Warehouse documents: receipts, write-offs, inventory counts, returns to suppliers, transfers,
// internal use, surpluses and orders, posted at once into the stock, its journal and the batches,
// and cancelled with a reason.
class DocumentsRepository {
public:
    DocumentsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit, CostingService& costing);

    // Checks the lines, then in one transaction numbers, writes and posts the document; returns its id.
    // A refusal anywhere rolls all of it back, the number included.
    std::int64_t createDocument(const std::vector<DocumentLineInput>& lines, const std::string& note,
                                std::optional<std::int64_t> supplierId, std::optional<std::int64_t> targetWarehouseId,
                                const std::string& type);
    // Moves a draft's lines into the stock; a savepoint inside the caller's transaction.
    void postDocument(std::int64_t documentId);
    // Reverses a posted document's journal rows and its batches; the stock may end below zero.
    void cancelDocument(std::int64_t documentId, const std::string& reason);

    // The 500 newest documents, newest first, with their supplier's name.
    std::vector<StockDocument> listDocuments();
    std::optional<StockDocument> documentById(std::int64_t documentId);
    // The lines in id order: every document_items column by name, plus "unit" ("шт" for a deleted product).
    std::vector<SqlRow> documentItems(std::int64_t documentId);
    std::optional<std::int64_t> documentSupplierId(std::int64_t documentId);
    // The lines of an inventory count that changed the stock; empty once the count is cancelled.
    std::vector<StockDiscrepancyLine> inventoryDifferences(std::int64_t documentId);
    // The product's journal holding in each active warehouse of every store where it is not zero,
    // default warehouses first, then by name.
    std::vector<WarehouseStock> stockByWarehouse(std::int64_t productId);

private:
    SqliteConnection& _db();
    // The date plus the supplier's payment days.
    Instant _paymentDueDate(std::int64_t supplierId, Instant date);
    // The document's warehouse, or the current warehouse.
    std::int64_t _documentWarehouseId(std::int64_t documentId);
    std::optional<std::int64_t> _documentTargetWarehouseId(std::int64_t documentId);
    // A product as the posting of a document follows it: its unit, and its stock as the lines
    // posted so far have left it.
    struct PostedCard {
        std::string unit;
        double stock;
    };
    // One line to post: its product (none once deleted), its name on the document, the quantity
    // and the cost given with it.
    struct PostingLine {
        std::optional<std::int64_t> productId;
        std::string name;
        double quantity;
        Money cost;
    };
    // Moves the lines into the cards, the batches and the journal by the document's type, in
    // order; a product not in `cards` is read when its first line comes.
    void _postLines(std::int64_t documentId, const std::string& type, const std::string& note,
                    std::optional<std::int64_t> supplierId, std::int64_t warehouseId,
                    const std::vector<PostingLine>& lines, std::map<std::int64_t, PostedCard>& cards);
    // Marks the document posted and audits it with its total.
    void _markPosted(std::int64_t documentId, Money total);
    // The transfer of one line from the document's warehouse to its target.
    void _postTransferLine(std::int64_t documentId, std::int64_t productId, const std::string& name, double quantity,
                           const std::string& unit, const std::string& note);

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    CostingService& costing_;
    AppClock clock_;
};

}  // namespace kavro
