/*
 * Creates, posts, cancels and lists stock documents, and reports inventory differences and
 * per-warehouse holdings. createDocument checks the lines, reads each product once, values the
 * document, inserts the header and its items, then hands the lines to _postLines and marks the
 * document posted, all inside one database_.transaction call. postDocument rebuilds the same
 * posting lines from stored items for a draft. _postLines changes products.stock, feeds the
 * costing service and writes journal rows through SharedSteps. cancelDocument undoes the journal
 * rows a posted document left, restores card stock and records a reverse row for each.
 */
#include "data/repositories/documents/documents_repository.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/money/typed_amount.h"
#include "core/text/number_text.h"
#include "core/text/russian_number.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/models/row_fields.h"
#include "domain/stock/counted_units.h"
#include "domain/stock/quantity_rounding.h"
#include "domain/stock/typed_quantity.h"

namespace kavro {

namespace {

// Below this a warehouse holding or an inventory difference is rounding noise.
constexpr double kQuantityTolerance = 1e-9;
// listDocuments returns at most this many documents, newest first.
constexpr int kListLimit = 500;
// _paymentDueDate multiplies a supplier's payment days by this and adds the result to the
// document's Instant.
constexpr Instant kSecondsPerDay = 24 * 60 * 60;

// The document types createDocument accepts. _postLines handles every one except "order", which
// both createDocument and postDocument keep away from posting.
constexpr std::string_view kTypes[] = {"receipt",  "writeoff",     "inventory", "supplier_return",
                                       "transfer", "internal_use", "surplus",   "order"};

// A linear search, which is enough for eight entries.
bool isKnownType(std::string_view type) {
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// What one unit of a line counts for in the document's total, from the cost given with the line
// and the card's retail price and purchase cost.
Money lineValue(std::string_view type, Money lineCost, Money price, Money cardCost) {
    // Receipts and supplier returns are valued at the cost entered on the line, write-offs at the
    // card's purchase cost, and every other type at the retail price. For example, writing off 3
    // units of a card costed at 50 counts 150 toward the total.
    if (type == "receipt" || type == "supplier_return") return lineCost;
    if (type == "writeoff") return cardCost;
    return price;
}

// The trailing space lets callers append WHERE or ORDER BY. The left join keeps documents without
// a supplier and gives them an empty supplier_name.
const char* const kDocumentColumns =
    "SELECT d.*, COALESCE(s.name, '') AS supplier_name FROM documents d "
    "LEFT JOIN suppliers s ON s.id = d.supplier_id ";

// A blank note is replaced by the fallback, which then serves as the movement's reason.
std::string noteOr(const std::string& note, const char* fallback) { return note.empty() ? fallback : note; }

}  // namespace

DocumentsRepository::DocumentsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                         CostingService& costing)
    : database_(database), steps_(steps), audit_(audit), costing_(costing) {}

SqliteConnection& DocumentsRepository::_db() { return database_.db(); }

// A missing supplier or a null payment_days counts as 0 days, and a negative value is clamped to
// 0. A 14-day supplier moves the due date 14 × 86400 past the given date.
Instant DocumentsRepository::_paymentDueDate(std::int64_t supplierId, Instant date) {
    // Within the bound a supplier is saved with, so the date stays a date whatever the file holds.
    const std::int64_t days = std::clamp<std::int64_t>(
        _db().scalar("SELECT payment_days FROM suppliers WHERE id = ?", {supplierId}).toInt().value_or(0), 0,
        kMaxPaymentDays);
    return date + days * kSecondsPerDay;
}

// If the document row or its warehouse_id is absent, the warehouse currently in use is taken
// instead.
std::int64_t DocumentsRepository::_documentWarehouseId(std::int64_t documentId) {
    const auto warehouse = _db().scalar("SELECT warehouse_id FROM documents WHERE id = ?", {documentId}).toInt();
    return warehouse ? *warehouse : steps_.currentWarehouseId();
}

// Returns the new document's id. The document leaves this method already posted, or, for an order,
// marked posted without any stock change.
std::int64_t DocumentsRepository::createDocument(const std::vector<DocumentLineInput>& lines, const std::string& note,
                                                 std::optional<std::int64_t> supplierId,
                                                 std::optional<std::int64_t> targetWarehouseId,
                                                 const std::string& type) {
    // Type and line checks run before the transaction opens, so a bad request touches nothing.
    if (!isKnownType(type)) throw FormatException("Неверный тип документа");
    if (lines.empty()) throw FormatException("Добавьте хотя бы один товар");
    const std::string trimmedNote = trim(note);
    requireTypedLines(trimmedNote, "Комментарий");

    return database_.transaction([&]() -> std::int64_t {
        if (supplierId) steps_.requireSupplier(*supplierId);
        if (targetWarehouseId) steps_.requireWarehouse(*targetWarehouseId);
        // Each product is read once, by position: its figures serve the total, the lines and the
        // posting below, which follows its stock in memory from there.
        std::vector<PostingLine> posting;
        // posting and prices run parallel, one entry per input line and in the same order, and the
        // item insert below pairs them by index.
        posting.reserve(lines.size());
        std::vector<Money> prices;
        prices.reserve(lines.size());
        // try_emplace keeps the first stock read for a product, so a product listed twice shares
        // one PostedCard. _postLines then lowers or raises that card line by line.
        std::map<std::int64_t, PostedCard> cards;
        Money total;
        {
            // A single cached statement serves every line. It has to be reset after each row
            // before the next bind.
            CachedStatement product = _db().cached(
                "SELECT name, unit, price_minor, cost_minor, stock FROM products WHERE id = ? AND archived = 0");
            for (const DocumentLineInput& line : lines) {
                product->bind(1, line.product.id());
                if (!product->step()) throw FormatException("Товар «" + line.product.name() + "» не найден");
                // !(q >= 0) also rejects NaN. Zero is accepted only for inventory, where a count
                // of zero means the shelf is empty.
                if (!(line.quantity >= 0) || (line.quantity == 0 && type != "inventory")) {
                    throw FormatException("Укажите корректное количество");
                }
                requireTypedQuantity(line.quantity);
                // Quantities are kept to the thousandth from here on, both in the stored item and
                // in the posting.
                const double quantity = roundedQuantity(line.quantity);
                // A product with no unit is treated as pieces, which matters for the whole-number
                // check below.
                std::string unit = product->isNull(1) ? std::string("шт") : product->text(1);
                // Every kind alike: a piece counted, ordered or moved in halves is never a piece on the shelf.
                requireWholeIfCounted(unit, quantity);
                // Cost may be zero but never negative.
                if (line.cost < Money::zero) throw FormatException("Закупка не может быть отрицательной");
                requireTypedAmount(line.cost);
                const Money price = Money::fromSql(product->column(2));
                const Money cost = Money::fromSql(product->column(3));
                // The card's unit and current stock are captured here so _postLines does not read
                // the product again.
                cards.try_emplace(line.product.id(),
                                  PostedCard{std::move(unit), RowFields::numberOf(product->column(4))});
                posting.push_back(
                    {line.product.id(), product->isNull(0) ? std::string() : product->text(0), quantity, line.cost});
                prices.push_back(price);
                product->reset();
                // Each line adds its unit value times its quantity. For example, a receipt of 2.5
                // kg at a cost of 100 adds 250.
                total += lineValue(type, line.cost, price, cost).multiply(std::abs(quantity));
            }
        }

        // The number is taken inside the transaction, just before the insert that stores it.
        const std::string number = steps_.nextDocumentNumber(type);
        const Instant now = clock_.now();
        std::optional<std::string> dueDate;
        // Only a receipt from a known supplier gets a payment due date; every other document
        // stores a null.
        if (type == "receipt" && supplierId) {
            dueDate = Period::formatForSql(_paymentDueDate(*supplierId, now));
        }
        const std::int64_t storeId = steps_.currentStoreId();
        // The document's source warehouse is the one belonging to the current store.
        // _documentWarehouseId later reads it back for transfers.
        const std::int64_t warehouseId = steps_.warehouseOf(storeId);
        _db().execute(
            "INSERT INTO documents (type, note, total_minor, supplier_id, status, number, external_number, "
            "document_date, author_id, due_date, store_id, warehouse_id, target_warehouse_id) "
            "VALUES (?, ?, ?, ?, 'draft', ?, '', ?, ?, ?, ?, ?, ?)",
            {type, trimmedNote, total.minor(), SqlValue(supplierId), number, Period::formatForSql(now),
             SqlValue(audit_.actorId()), SqlValue(dueDate), storeId, warehouseId, SqlValue(targetWarehouseId)});
        // The id is read right after the documents insert, before the audit record or the item
        // inserts run.
        const std::int64_t documentId = _db().lastInsertRowid();
        audit_.record("document.created", "document",
                      {.entityId = documentId,
                       .newValue = number + " на " + total.format(true) + ", " + std::to_string(lines.size()) + " поз.",
                       .reason = trimmedNote,
                       .documentId = documentId});

        {
            CachedStatement insertLine = _db().cached(
                "INSERT INTO document_items (document_id, product_id, name, qty, cost_minor, price_minor) "
                "VALUES (?, ?, ?, ?, ?, ?)");
            for (std::size_t i = 0; i < posting.size(); ++i) {
                insertLine->bindAll({documentId, *posting[i].productId, posting[i].name, posting[i].quantity,
                                     posting[i].cost.minor(), prices[i].minor()});
                insertLine->step();
                insertLine->reset();
            }
        }
        // Posted from what was just written and read, as postDocument would post the draft.
        if (type != "order") {
            // Only receipts pass their supplier on to costing. The cards filled above already hold
            // each product's unit and stock.
            _postLines(documentId, type, trimmedNote, type == "receipt" ? supplierId : std::nullopt, warehouseId,
                       posting, cards);
        }
        // Runs for orders too, so an order ends posted with its total even though no stock moved.
        _markPosted(documentId, total);
        return documentId;
    });
}

// Posts a document that is still a draft. Lines come from document_items, and the cards map starts
// empty, so _postLines looks up each product through steps_.productOrNull.
void DocumentsRepository::postDocument(std::int64_t documentId) {
    database_.transaction([&] {
        const std::optional<StockDocument> document = documentById(documentId);
        if (!document) throw FormatException("Документ не найден");
        // Posted and cancelled documents are refused, so no document is posted twice.
        if (document->status() == DocumentStatus::posted) throw FormatException("Документ уже проведён");
        if (document->status() == DocumentStatus::cancelled) {
            throw FormatException("Отменённый документ провести нельзя");
        }

        const std::string& type = document->type();
        if (type != "order") {
            std::vector<PostingLine> lines;
            // product_id may be null when the product has since been deleted; _postLines refuses
            // such a line by name.
            for (const SqlRow& line : documentItems(documentId)) {
                const RowFields cells(line);
                lines.push_back({cells.optionalInteger("product_id"), cells.text("name"), cells.number("qty"),
                                 cells.money("cost")});
            }
            std::map<std::int64_t, PostedCard> cards;
            // The warehouse passed here is the current one, not the warehouse stored on the
            // document.
            _postLines(documentId, type, document->note(),
                       type == "receipt" ? documentSupplierId(documentId) : std::nullopt, steps_.currentWarehouseId(),
                       lines, cards);
        }
        // The total recorded is the one stored on the document header, not a recomputed one.
        _markPosted(documentId, document->totalMoney());
    });
}

// Applies each line according to the document type. Changes go both to the in-memory card and to
// products.stock, so a later line for the same product sees the earlier line's effect.
void DocumentsRepository::_postLines(std::int64_t documentId, const std::string& type, const std::string& note,
                                     std::optional<std::int64_t> supplierId, std::int64_t warehouseId,
                                     const std::vector<PostingLine>& lines, std::map<std::int64_t, PostedCard>& cards) {
    // Read at the first line that issues goods, and then kept for the document's other lines.
    std::optional<CostingMethod> method;
    const auto costingMethod = [&] {
        if (!method) method = costing_.method();
        return *method;
    };
    for (const PostingLine& line : lines) {
        const std::string& name = line.name;
        // A line whose product was deleted stops the whole posting.
        if (!line.productId) throw FormatException("Товар «" + name + "» удалён — документ провести нельзя");
        const std::int64_t productId = *line.productId;
        auto found = cards.find(productId);
        // Only products missing from the map are read here, which is the postDocument path.
        if (found == cards.end()) {
            const std::optional<Product> product = steps_.productOrNull(productId);
            if (!product) throw FormatException("Товар «" + name + "» не найден");
            found = cards.emplace(productId, PostedCard{product->unit(), product->stock()}).first;
        }
        PostedCard& card = found->second;

        // Both to the thousandth, so that what the card and the journal are given is figured
        // without the noise of the binary fractions.
        const double q = roundedQuantity(line.quantity);
        // The card's stock is rounded the same way as q so the comparisons and differences below
        // are exact to the thousandth.
        const double stock = roundedQuantity(card.stock);
        const auto shortage = [&] {
            return russianQuantity(q) + " " + card.unit + " «" + name + "»: в наличии " + russianQuantity(stock);
        };
        // The rounded value goes both to the card in memory and to the products row.
        const auto setStock = [&](double to) {
            card.stock = roundedQuantity(to);
            _db().execute("UPDATE products SET stock = ? WHERE id = ?", {card.stock, productId});
        };
        // Shared by supplier returns, internal use and write-offs. With 2 on hand and 3 asked, it
        // throws the refusal followed by "3 шт «…»: в наличии 2" and changes nothing. Otherwise it
        // lowers stock, issues from costing, then journals −q.
        const auto issueOut = [&](const char* refusal, const std::string& reason) {
            if (stock < q) throw FormatException(refusal + shortage());
            setStock(stock - q);
            costing_.issue(productId, documentId, "document", q, costingMethod());
            steps_.recordMovement(productId, StockMovementType::out, reason, MovementRef::document, documentId, -q,
                                  warehouseId);
        };

        // A receipt raises stock and overwrites the card's purchase cost with the line cost.
        // Costing is told the stock from before the arrival.
        if (type == "receipt") {
            card.stock = roundedQuantity(stock + q);
            _db().execute("UPDATE products SET stock = ?, cost_minor = ? WHERE id = ?",
                          {card.stock, line.cost.minor(), productId});
            costing_.receive(
                line.cost, productId, q,
                CostingService::Arrival{.documentId = documentId, .supplierId = supplierId, .stockBefore = stock});
            steps_.recordMovement(productId, StockMovementType::in, "Поступление", MovementRef::document, documentId, q,
                                  warehouseId);
        } else if (type == "supplier_return") {
            issueOut("Нельзя вернуть ", "Возврат поставщику");
        } else if (type == "transfer") {
            // A transfer first checks total card stock and then the source warehouse in
            // _postTransferLine. It leaves products.stock and the costing batches untouched.
            if (stock < q) throw FormatException("Нельзя переместить " + shortage());
            _postTransferLine(documentId, productId, name, q, card.unit, note);
        } else if (type == "internal_use") {
            issueOut("Нельзя списать ", noteOr(note, "Внутреннее потребление"));
        } else if (type == "writeoff") {
            issueOut("Нельзя списать ", noteOr(note, "Списание"));
        } else if (type == "surplus") {
            // Surplus comes in at the average cost, with no supplier.
            setStock(stock + q);
            costing_.receiveAtAverage(productId, q,
                                      CostingService::Arrival{.documentId = documentId, .stockBefore = stock});
            steps_.recordMovement(productId, StockMovementType::in, noteOr(note, "Оприходование излишков"),
                                  MovementRef::document, documentId, q, warehouseId);
        } else if (type == "inventory") {
            // q is the counted quantity. With 10 booked and 7 counted, the difference is −3: 3 are
            // issued from costing and a −3 adjust row is journalled. With 12 counted, 2 are
            // received at average.
            const double difference = roundedQuantity(q - stock);
            // A line counted as booked changes nothing: the card already holds exactly that.
            if (q != card.stock) setStock(q);
            // Differences within the tolerance change the card but write no costing or journal
            // entry.
            if (std::abs(difference) > kQuantityTolerance) {
                if (difference > 0) {
                    costing_.receiveAtAverage(productId, difference,
                                              CostingService::Arrival{.documentId = documentId, .stockBefore = stock});
                } else {
                    costing_.issue(productId, documentId, "document", -difference, costingMethod());
                }
                steps_.recordMovement(productId, StockMovementType::adjust, "Инвентаризация", MovementRef::document,
                                      documentId, difference, warehouseId);
            }
        }
    }
}

// Sets the posted timestamp and audits the total passed in. It does not check the current status;
// the callers do that.
void DocumentsRepository::_markPosted(std::int64_t documentId, Money total) {
    _db().execute("UPDATE documents SET status = 'posted', posted_at = ? WHERE id = ?",
                  {Period::formatForSql(clock_.now()), documentId});
    audit_.record("document.posted", "document",
                  {.entityId = documentId, .newValue = total.format(true), .documentId = documentId});
}

// Writes the two journal rows of one transfer line after checking the target warehouse and the
// quantity held at the source.
void DocumentsRepository::_postTransferLine(std::int64_t documentId, std::int64_t productId, const std::string& name,
                                            double quantity, const std::string& unit, const std::string& note) {
    const std::int64_t source = _documentWarehouseId(documentId);
    const std::optional<std::int64_t> target = _documentTargetWarehouseId(documentId);
    // A missing target, or a target equal to the source, is refused.
    if (!target || *target == source) throw FormatException("Выберите склад, на который перемещается товар");
    // Goods on an archived warehouse would drop out of every per-warehouse view.
    if (_db().scalar("SELECT archived FROM warehouses WHERE id = ?", {*target}).toInt().value_or(1) != 0) {
        throw FormatException("Склад, на который перемещается товар, в архиве");
    }

    // The holding is the journal sum for the source warehouse. It stays 0 when the source is
    // archived or has no rows.
    double holding = 0;
    for (const WarehouseStock& held : stockByWarehouse(productId)) {
        if (held.warehouseId() == source) holding = held.quantity();
    }
    // The tolerance allows for rounding noise in the summed journal quantities.
    if (quantity > holding + kQuantityTolerance) {
        throw FormatException("На складе-источнике только " + russianQuantity(holding) + " " + unit + " «" + name +
                              "»");
    }
    const std::string reason = noteOr(note, "Перемещение");
    // Out of the source, then into the target, under the same reason. The card's total stock is
    // left as it is.
    steps_.recordMovement(productId, StockMovementType::transferOut, reason, MovementRef::document, documentId,
                          -quantity, source);
    steps_.recordMovement(productId, StockMovementType::transferIn, reason, MovementRef::document, documentId, quantity,
                          *target);
}

// Cancelling a draft only changes its status. Cancelling any other status reverses its stock
// first.
void DocumentsRepository::cancelDocument(std::int64_t documentId, const std::string& reason) {
    const std::string trimmedReason = trim(reason);
    // The reason must not be blank; this is checked before the transaction opens.
    if (looksBlank(trimmedReason)) throw FormatException("Укажите причину отмены");
    requireTypedText(trimmedReason, "Причина отмены");

    database_.transaction([&] {
        const std::optional<StockDocument> document = documentById(documentId);
        if (!document) throw FormatException("Документ не найден");
        if (document->status() == DocumentStatus::cancelled) throw FormatException("Документ уже отменён");

        // Every status other than draft is treated as having moved stock.
        const bool posted = document->status() != DocumentStatus::draft;
        if (posted) {
            const std::string label =
                "Отмена документа №" + (document->number().empty() ? std::to_string(documentId) : document->number());
            // Found through the document's products, whose journal index serves; rows of products
            // deleted since have no product and are caught by the second term.
            const std::vector<SqlRow> movements = _db().query(
                "SELECT id, product_id, type, qty, warehouse_id FROM stock_movements "
                "WHERE (product_id IN (SELECT product_id FROM document_items WHERE document_id = ?) "
                "OR product_id IS NULL) AND ref_type = 'document' AND ref_id = ? AND type <> 'reverse' ORDER BY id",
                {documentId, documentId});
            // Transfers move goods between warehouses, never into or out of the batches.
            std::vector<CostingService::DocumentMove> moves;
            // The first pass stops at any row with no product before anything is changed, and
            // collects only non-transfer rows for costing.
            for (const SqlRow& movement : movements) {
                const RowFields cells(movement);
                const std::optional<std::int64_t> productId = cells.optionalInteger("product_id");
                if (!productId) throw FormatException("Товар удалён — отменить документ нельзя");
                const std::string type = cells.text("type");
                if (type != StockMovementType::transferOut && type != StockMovementType::transferIn) {
                    moves.push_back({*productId, cells.number("qty")});
                }
            }
            // Before the cards change: the batches follow the stock each row undoes.
            costing_.revertDocument(documentId, moves);
            // Each card as the rows undone so far leave it.
            std::map<std::int64_t, double> stock;
            // Each row is undone by subtracting its quantity. For a receipt row of +5 on a card
            // holding 8, the card goes to 3 and a −5 reverse row is written on the row's own
            // warehouse. A transfer's −q and +q cancel out on the card.
            for (const SqlRow& movement : movements) {
                const RowFields cells(movement);
                const std::int64_t productId = *cells.optionalInteger("product_id");
                const double qty = cells.number("qty");
                // The card is read from the database the first time its product appears, then
                // followed in memory.
                const auto [card, first] = stock.try_emplace(productId);
                if (first) {
                    card->second =
                        RowFields::numberOf(_db().scalar("SELECT stock FROM products WHERE id = ?", {productId}));
                }
                card->second = roundedQuantity(card->second - qty);
                _db().execute("UPDATE products SET stock = ? WHERE id = ?", {card->second, productId});
                steps_.recordMovement(productId, StockMovementType::reverse, label, MovementRef::document, documentId,
                                      -qty, cells.id("warehouse_id"));
            }
        }

        // Stores the cancellation time, who cancelled, and the trimmed reason.
        _db().execute(
            "UPDATE documents SET status = 'cancelled', cancelled_at = ?, cancelled_by = ?, cancel_reason = ? "
            "WHERE id = ?",
            {Period::formatForSql(clock_.now()), SqlValue(audit_.actorId()), trimmedReason, documentId});
        // The audit keeps the old total only for documents that had been posted.
        audit_.record("document.cancelled", "document",
                      {.entityId = documentId,
                       .oldValue = posted ? document->totalMoney().format(true) : std::string(),
                       .reason = trimmedReason,
                       .documentId = documentId});
    });
}

// Newest first, capped at kListLimit, with the supplier's name joined in.
std::vector<StockDocument> DocumentsRepository::listDocuments() {
    std::vector<StockDocument> documents;
    for (const SqlRow& row : _db().query(std::string(kDocumentColumns) + "ORDER BY d.id DESC LIMIT ?", {kListLimit})) {
        documents.push_back(StockDocument::fromMap(row));
    }
    return documents;
}

// Returns an empty optional when no document has this id.
std::optional<StockDocument> DocumentsRepository::documentById(std::int64_t documentId) {
    if (const std::optional<SqlRow> row =
            _db().queryOne(std::string(kDocumentColumns) + "WHERE d.id = ?", {documentId})) {
        return StockDocument::fromMap(*row);
    }
    return std::nullopt;
}

// Items come back in entry order. The unit falls back to pieces when the product is gone or has no
// unit.
std::vector<SqlRow> DocumentsRepository::documentItems(std::int64_t documentId) {
    return _db().query(
        "SELECT i.*, COALESCE(p.unit, 'шт') AS unit FROM document_items i LEFT JOIN products p ON p.id = i.product_id "
        "WHERE i.document_id = ? ORDER BY i.id",
        {documentId});
}

// Returns an empty value when the document does not exist or has no supplier.
std::optional<std::int64_t> DocumentsRepository::documentSupplierId(std::int64_t documentId) {
    return _db().scalar("SELECT supplier_id FROM documents WHERE id = ?", {documentId}).toInt();
}

std::optional<std::int64_t> DocumentsRepository::_documentTargetWarehouseId(std::int64_t documentId) {
    return _db().scalar("SELECT target_warehouse_id FROM documents WHERE id = ?", {documentId}).toInt();
}

// The adjustment sums every journal row the document wrote for the product, reversals included, so
// a cancelled count sums to 0 and drops out. The book figure is the count minus that sum: counted
// 7 with an adjustment of −3 gives 10 booked.
std::vector<StockDiscrepancyLine> DocumentsRepository::inventoryDifferences(std::int64_t documentId) {
    // Reversals count too, so a cancelled count adjusts nothing.
    const std::vector<SqlRow> rows = _db().query(
        "SELECT i.name, COALESCE(p.unit, 'шт') AS unit, i.qty, i.price_minor, "
        "(SELECT COALESCE(SUM(m.qty), 0) FROM stock_movements m WHERE m.product_id = i.product_id "
        "AND m.ref_type = 'document' AND m.ref_id = i.document_id) AS adjustment "
        "FROM document_items i LEFT JOIN products p ON p.id = i.product_id WHERE i.document_id = ? ORDER BY i.id",
        {documentId});
    std::vector<StockDiscrepancyLine> lines;
    for (const SqlRow& row : rows) {
        const RowFields cells(row);
        const double counted = cells.number("qty");
        const double book = counted - cells.number("adjustment");
        // Lines whose count matched the book figure are left out of the result.
        if (std::abs(counted - book) <= kQuantityTolerance) continue;
        lines.emplace_back(cells.text("name"), cells.text("unit"), book, counted, cells.money("price"));
    }
    return lines;
}

// Per non-archived warehouse, the product's holding is the sum of its journal rows there. The
// default warehouse comes first, then the rest by name. Warehouses with no rows, or whose sum is
// within the tolerance, are omitted.
std::vector<WarehouseStock> DocumentsRepository::stockByWarehouse(std::int64_t productId) {
    const std::vector<SqlRow> rows = _db().query(
        "SELECT w.id, SUM(m.qty) AS quantity FROM warehouses w JOIN stock_movements m "
        "ON m.warehouse_id = w.id AND m.product_id = ? WHERE w.archived = 0 "
        "GROUP BY w.id ORDER BY w.is_default DESC, w.name, w.id",
        {productId});
    std::vector<WarehouseStock> stock;
    for (const SqlRow& row : rows) {
        const double quantity = RowFields(row).number("quantity");
        if (std::abs(quantity) > kQuantityTolerance) stock.emplace_back(RowFields(row).id(), quantity);
    }
    return stock;
}

}  // namespace kavro
