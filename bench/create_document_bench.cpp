// createDocument of a receipt of 50 lines and of an inventory count of 1 000 lines, in a shop of
// 20 000 products with a year of supplier documents. Each is timed alternately with its bound: the
// same rows read and written as bare SQL through the same connection, every statement prepared
// once, in one BEGIN IMMEDIATE ... COMMIT. Every run draws its own random products.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "domain/stock/document_line_input.h"
#include "partners_shop.h"

namespace kavro::bench {
namespace {

constexpr double kTargetRatio = 1.5;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One line as both contenders get it: the product as loaded and the quantity (counted, for a count).
struct Line {
    Product product;
    double quantity;
    std::int64_t cost;
};

// The statements createDocument and its posting run, prepared once.
class RawDocumentSql {
public:
    explicit RawDocumentSql(SqliteConnection& db)
        : db_(db),
          activeProduct_(db.prepare("SELECT * FROM products WHERE id = ? AND archived = 0")),
          anyProduct_(db.prepare("SELECT * FROM products WHERE id = ?")),
          numberUpsert_(db.prepare("INSERT INTO document_numbers (prefix, year, last_number) VALUES (?, ?, 1) "
                                   "ON CONFLICT(prefix, year) DO UPDATE SET last_number = last_number + 1")),
          numberRead_(db.prepare("SELECT last_number FROM document_numbers WHERE prefix = ? AND year = ?")),
          paymentDays_(db.prepare("SELECT payment_days FROM suppliers WHERE id = ?")),
          store_(db.prepare("SELECT value FROM settings WHERE key = 'current_store_id'")),
          warehouse_(db.prepare("SELECT id FROM warehouses WHERE archived = 0 AND store_id = 1 "
                                "ORDER BY is_default DESC, name, id LIMIT 1")),
          method_(db.prepare("SELECT value FROM settings WHERE key = 'costing_method'")),
          insertDocument_(db.prepare(
              "INSERT INTO documents (type, note, total_minor, supplier_id, status, number, external_number, "
              "document_date, author_id, due_date, store_id, warehouse_id, target_warehouse_id) "
              "VALUES (?, '', ?, ?, 'draft', ?, '', ?, NULL, ?, 1, ?, NULL)")),
          audit_(db.prepare(
              "INSERT INTO audit_log (employee_id, employee_name, action, entity, entity_id, old_value, "
              "new_value, reason, document_id, device) VALUES (NULL, '', ?, 'document', ?, '', ?, '', ?, 'bench')")),
          insertItem_(
              db.prepare("INSERT INTO document_items (document_id, product_id, name, qty, cost_minor, price_minor) "
                         "VALUES (?, ?, ?, ?, ?, ?)")),
          readDocument_(db.prepare("SELECT d.*, COALESCE(s.name, '') AS supplier_name FROM documents d "
                                   "LEFT JOIN suppliers s ON s.id = d.supplier_id WHERE d.id = ?")),
          readItems_(db.prepare("SELECT i.*, COALESCE(p.unit, 'шт') AS unit FROM document_items i "
                                "LEFT JOIN products p ON p.id = i.product_id WHERE i.document_id = ? ORDER BY i.id")),
          addStock_(db.prepare("UPDATE products SET stock = stock + ?, cost_minor = ? WHERE id = ?")),
          setStock_(db.prepare("UPDATE products SET stock = ? WHERE id = ?")),
          insertBatch_(db.prepare("INSERT INTO stock_batches (product_id, document_id, supplier_id, cost_minor, qty, "
                                  "qty_left, expires_at, batch_number, supplier_document) "
                                  "VALUES (?, ?, ?, ?, ?, ?, NULL, '', '')")),
          openValue_(db.prepare("SELECT COALESCE(SUM(qty_left), 0), COALESCE(SUM(qty_left * cost_minor), 0) "
                                "FROM stock_batches WHERE product_id = ? AND qty_left > 0")),
          setAverage_(db.prepare("UPDATE products SET avg_cost_minor = ? WHERE id = ?")),
          openBatches_(db.prepare("SELECT id, cost_minor, qty_left FROM stock_batches WHERE product_id = ? "
                                  "AND qty_left > 0 ORDER BY received_at, id")),
          takeBatch_(db.prepare("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?")),
          consume_(db.prepare("INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                              "cost_minor) VALUES (?, ?, 'document', ?, ?, ?)")),
          movement_(
              db.prepare("INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, "
                         "ref_id, warehouse_id) VALUES (?, COALESCE((SELECT name FROM products WHERE id = ?), ''), "
                         "?, ?, ?, 'document', ?, ?)")),
          markPosted_(db.prepare("UPDATE documents SET status = 'posted', posted_at = ? WHERE id = ?")) {}

    void receipt(const std::vector<Line>& lines, std::int64_t supplierId) {
        document("receipt", "ПН", lines, supplierId);
    }
    void inventory(const std::vector<Line>& lines) { document("inventory", "ИНВ", lines, std::nullopt); }

private:
    void document(const std::string& type, const std::string& prefix, const std::vector<Line>& lines,
                  std::optional<std::int64_t> supplierId) {
        db_.exec("BEGIN IMMEDIATE");
        const bool isReceipt = type == "receipt";
        std::int64_t total = 0;
        for (const Line& line : lines) {
            std::int64_t price = 0;
            runPrepared(activeProduct_, {line.product.id()},
                        [&](SqliteStatement& s) { price = s.row()["price_minor"].integer(); });
            total += static_cast<std::int64_t>((isReceipt ? line.cost : price) * line.quantity);
        }
        runPrepared(numberUpsert_, {prefix, 2026});
        std::int64_t number = 0;
        runPrepared(numberRead_, {prefix, 2026}, [&](SqliteStatement& s) { number = s.column(0).integer(); });
        const Instant now = AppClock().now();
        SqlValue due;
        if (supplierId) {
            std::int64_t days = 0;
            runPrepared(paymentDays_, {*supplierId}, [&](SqliteStatement& s) { days = s.column(0).integer(); });
            due = Period::formatForSql(now + days * 24 * 3600);
        }
        runPrepared(store_, {});
        std::int64_t warehouse = 1;
        runPrepared(warehouse_, {}, [&](SqliteStatement& s) { warehouse = s.column(0).integer(); });
        const std::string numberText = prefix + "-2026-" + std::to_string(number);
        runPrepared(insertDocument_,
                    {type, total, SqlValue(supplierId), numberText, Period::formatForSql(now), due, warehouse});
        const std::int64_t documentId = db_.lastInsertRowid();
        runPrepared(audit_, {"document.created", documentId, numberText, documentId});
        for (const Line& line : lines) {
            runPrepared(insertItem_, {documentId, line.product.id(), line.product.name(), line.quantity, line.cost,
                                      line.product.priceMoney().minor()});
        }

        runPrepared(readDocument_, {documentId}, [](SqliteStatement& s) { benchmark::DoNotOptimize(s.row()); });
        std::vector<SqlRow> items;
        runPrepared(readItems_, {documentId}, [&](SqliteStatement& s) { items.push_back(s.row()); });
        runPrepared(method_, {});
        for (const SqlRow& item : items) {
            const SqlValue& id = item["product_id"];
            double stock = 0;
            runPrepared(anyProduct_, {id},
                        [&](SqliteStatement& s) { stock = s.row()["stock"].toDouble().value_or(0); });
            const double q = item["qty"].real();
            if (isReceipt) {
                runPrepared(addStock_, {q, item["cost_minor"], id});
                runPrepared(insertBatch_, {id, documentId, SqlValue(supplierId), item["cost_minor"], q, q});
                refreshAverage(id);
                runPrepared(movement_, {id, id, "in", q, "Поступление", documentId, warehouse});
                continue;
            }
            const double difference = q - stock;
            runPrepared(setStock_, {q, id});
            if (difference == 0) continue;
            const std::int64_t average = averageOf(id);
            if (difference > 0) {
                runPrepared(insertBatch_, {id, documentId, SqlValue(), average, difference, difference});
            } else {
                double remaining = -difference;
                std::vector<SqlRow> open;
                runPrepared(openBatches_, {id}, [&](SqliteStatement& s) { open.push_back(s.row()); });
                for (const SqlRow& batch : open) {
                    if (remaining <= 1e-9) break;
                    const double take = std::min(batch["qty_left"].toDouble().value_or(0), remaining);
                    runPrepared(takeBatch_, {take, batch["id"]});
                    runPrepared(consume_, {batch["id"], id, documentId, take, batch["cost_minor"]});
                    remaining -= take;
                }
            }
            refreshAverage(id);
            runPrepared(movement_, {id, id, "adjust", difference, "Инвентаризация", documentId, warehouse});
        }
        runPrepared(markPosted_, {Period::formatForSql(now), documentId});
        runPrepared(audit_, {"document.posted", documentId, std::to_string(total), documentId});
        db_.exec("COMMIT");
    }

    std::int64_t averageOf(const SqlValue& productId) {
        std::int64_t average = 0;
        runPrepared(openValue_, {productId}, [&](SqliteStatement& s) {
            const double quantity = s.column(0).toDouble().value_or(0);
            if (quantity > 1e-9) average = static_cast<std::int64_t>(s.column(1).toDouble().value_or(0) / quantity);
        });
        return average;
    }
    void refreshAverage(const SqlValue& productId) { runPrepared(setAverage_, {averageOf(productId), productId}); }

    SqliteConnection& db_;
    SqliteStatement activeProduct_, anyProduct_, numberUpsert_, numberRead_, paymentDays_, store_, warehouse_, method_,
        insertDocument_, audit_, insertItem_, readDocument_, readItems_, addStock_, setStock_, insertBatch_, openValue_,
        setAverage_, openBatches_, takeBatch_, consume_, movement_, markPosted_;
};

Product productOf(SqliteConnection& db, std::int64_t id) {
    return Product::fromMap(*db.queryOne("SELECT * FROM products WHERE id = ?", {id}));
}

std::vector<Line> receiptLines(PartnersShop& shop, int count) {
    std::uniform_int_distribution<int> quantity(1, 40);
    std::vector<Line> lines;
    for (const std::int64_t id : shop.randomProducts(count)) {
        Product product = productOf(shop.db(), id);
        const std::int64_t cost = product.costMoney().minor();
        lines.push_back({std::move(product), static_cast<double>(quantity(shop.random())), cost});
    }
    return lines;
}

// A third counted as booked, a third found short and a third found over.
std::vector<Line> countLines(PartnersShop& shop, int count) {
    std::uniform_int_distribution<int> change(1, 5);
    std::vector<Line> lines;
    int i = 0;
    for (const std::int64_t id : shop.randomProducts(count)) {
        Product product = productOf(shop.db(), id);
        double counted = product.stock();
        if (i % 3 == 1) counted = std::max(0.0, counted - change(shop.random()));
        if (i % 3 == 2) counted += change(shop.random());
        ++i;
        lines.push_back({std::move(product), counted, 0});
    }
    return lines;
}

std::vector<DocumentLineInput> inputsOf(const std::vector<Line>& lines) {
    std::vector<DocumentLineInput> inputs;
    for (const Line& line : lines) {
        inputs.push_back({.cost = Money::fromMinor(line.cost), .product = line.product, .quantity = line.quantity});
    }
    return inputs;
}

template <typename Raw, typename Make>
void compare(benchmark::State& state, int lineCount, const std::string& type, Make makeLines, Raw raw) {
    PartnersShop& shop = PartnersShop::shared();
    RawDocumentSql sql(shop.db());
    double repoSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const std::vector<Line> rawLines = makeLines(shop, lineCount);
        const std::int64_t rawSupplier = shop.randomSupplier();
        const auto rawStart = Clock::now();
        raw(sql, rawLines, rawSupplier);
        rawSeconds += secondsSince(rawStart);

        const std::vector<DocumentLineInput> inputs = inputsOf(makeLines(shop, lineCount));
        const std::optional<std::int64_t> supplier =
            type == "receipt" ? std::optional<std::int64_t>(shop.randomSupplier()) : std::nullopt;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(
            shop.repository().documents().createDocument(inputs, "", supplier, std::nullopt, type));
        const double seconds = secondsSince(start);
        repoSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    reportAgainstBound(state, "createDocument", repoSeconds, rawSeconds, kTargetRatio);
}

void BM_CreateDocumentReceiptFiftyLines(benchmark::State& state) {
    compare(state, 50, "receipt", receiptLines,
            [](RawDocumentSql& sql, const std::vector<Line>& lines, std::int64_t supplier) {
                sql.receipt(lines, supplier);
            });
}
BENCHMARK(BM_CreateDocumentReceiptFiftyLines)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateDocumentInventoryThousandLines(benchmark::State& state) {
    compare(state, 1000, "inventory", countLines,
            [](RawDocumentSql& sql, const std::vector<Line>& lines, std::int64_t) { sql.inventory(lines); });
}
BENCHMARK(BM_CreateDocumentInventoryThousandLines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
