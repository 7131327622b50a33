// createDocument of a receipt of 50 lines and of an inventory count of 1 000 lines, in a shop of
// 20 000 products with a year of supplier documents. Each is timed alternately with its bound: the
// same rows read and written as bare SQL through the same connection, every statement prepared
// once, in one BEGIN IMMEDIATE ... COMMIT, the two taking turns going first. Every run draws its
// own random products.

#include <algorithm>
#include <chrono>
#include <cmath>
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

// The target for createDocument's time divided by the bare SQL's time.
constexpr double kTargetRatio = 1.3;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One line as both contenders get it: the product as loaded and the quantity (counted, for a count).
struct Line {
    // The product as read before the run; the bound uses only its id, while createDocument's input
    // gets all of it.
    Product product;
    double quantity;
    // Unit cost in minor units: the product's current cost for a receipt line, 0 for a count line.
    std::int64_t cost;
};

// The least work createDocument's result takes, as bare SQL over statements prepared once: each
// product read once by position (the posting follows its stock in memory), nothing read back that
// was just written, the costing method read once, and every row the operation writes written
// alike: the document and its lines, the card's stock, the batches with their consumption (a
// shortfall made up first) and the averages they give, the journal rows, both audit rows.
class RawDocumentSql {
public:
    // Every statement is prepared here, once; each document then reuses them through runPrepared.
    explicit RawDocumentSql(SqliteConnection& db)
        : db_(db),
          product_(db.prepare("SELECT name, unit, price_minor, cost_minor, stock FROM products WHERE id = ? "
                              "AND archived = 0")),
          supplier_(db.prepare("SELECT 1 FROM suppliers WHERE id = ?")),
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
          addStock_(db.prepare("UPDATE products SET stock = stock + ?, cost_minor = ? WHERE id = ?")),
          setStock_(db.prepare("UPDATE products SET stock = ? WHERE id = ?")),
          openBatches_(db.prepare("SELECT id, cost_minor, qty_left FROM stock_batches WHERE product_id = ? "
                                  "AND qty_left > 0 ORDER BY received_at, id")),
          storedAverage_(db.prepare("SELECT avg_cost_minor, cost_minor FROM products WHERE id = ?")),
          insertBatch_(db.prepare("INSERT INTO stock_batches (product_id, document_id, supplier_id, cost_minor, qty, "
                                  "qty_left, expires_at, batch_number, supplier_document) "
                                  "VALUES (?, ?, ?, ?, ?, ?, NULL, '', '')")),
          shortfall_(db.prepare("INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                                "cost_minor) VALUES (?, ?, 'shortfall', NULL, ?, ?)")),
          takeBatch_(db.prepare("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?")),
          consume_(db.prepare("INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                              "cost_minor) VALUES (?, ?, 'document', ?, ?, ?)")),
          setAverage_(db.prepare("UPDATE products SET avg_cost_minor = ? WHERE id = ?")),
          movement_(db.prepare("INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, "
                               "ref_id, warehouse_id) VALUES (?, ?, ?, ?, ?, 'document', ?, ?)")),
          markPosted_(db.prepare("UPDATE documents SET status = 'posted', posted_at = ? WHERE id = ?")) {}

    void receipt(const std::vector<Line>& lines, std::int64_t supplierId) {
        document("receipt", "ПН", lines, supplierId);
    }
    // A count has no supplier, so it gets no supplier check, no due date and no supplier on its
    // batches.
    void inventory(const std::vector<Line>& lines) { document("inventory", "ИНВ", lines, std::nullopt); }

private:
    // The fields of a product row the posting needs: its name, shelf price and stock before the
    // document.
    struct Card {
        std::string name;
        std::int64_t price = 0;
        double stock = 0;
    };
    // An open batch as read: its id, unit cost and quantity left, the last kept in step with what
    // is taken.
    struct OpenBatch {
        std::int64_t id;
        std::int64_t cost;
        double left;
    };

    void document(const std::string& type, const std::string& prefix, const std::vector<Line>& lines,
                  std::optional<std::int64_t> supplierId) {
        // BEGIN IMMEDIATE takes the write lock before any read, so the later writes need not
        // upgrade a read lock.
        db_.exec("BEGIN IMMEDIATE");
        const bool isReceipt = type == "receipt";
        // Only a receipt checks its supplier, and the result is not used.
        if (supplierId) runPrepared(supplier_, {*supplierId});
        std::vector<Card> cards;
        cards.reserve(lines.size());
        Money total;
        for (const Line& line : lines) {
            Card card;
            // An archived or missing product matches no row and leaves the card at its defaults:
            // empty name, price 0, stock 0.
            runPrepared(product_, {line.product.id()}, [&](SqliteStatement& s) {
                card = {s.text(0), s.column(2).integer(), s.column(4).toDouble().value_or(0)};
            });
            // A receipt is valued at the line's cost, a count at the shelf price: 3 units at 250
            // add 750 to the total.
            total += Money::fromMinor(isReceipt ? line.cost : card.price).multiply(line.quantity);
            cards.push_back(std::move(card));
        }
        // The document number runs per prefix and year. The upsert starts the counter at 1 or adds
        // 1, and the read then fetches the value it now holds.
        const std::int64_t year = localTime(AppClock().now()).tm_year + 1900;
        runPrepared(numberUpsert_, {prefix, year});
        std::int64_t number = 0;
        runPrepared(numberRead_, {prefix, year}, [&](SqliteStatement& s) { number = s.column(0).integer(); });
        const Instant now = AppClock().now();
        // Without a supplier the due date stays default-constructed. With one, it is now plus the
        // supplier's payment days in seconds, so 30 days add 2 592 000.
        SqlValue due;
        if (supplierId) {
            std::int64_t days = 0;
            runPrepared(paymentDays_, {*supplierId}, [&](SqliteStatement& s) { days = s.column(0).integer(); });
            due = Period::formatForSql(now + days * 24 * 3600);
        }
        // The current store is read only to match the operation's reads; the document is written
        // for store 1.
        runPrepared(store_, {});
        // Warehouse 1 is kept if no active warehouse of store 1 is found; otherwise the default
        // one wins, then by name and id.
        std::int64_t warehouse = 1;
        runPrepared(warehouse_, {}, [&](SqliteStatement& s) { warehouse = s.column(0).integer(); });
        std::string numberText = std::to_string(number);
        // The number is zero-padded to six digits after the prefix and year, each joined by a
        // dash: 42 becomes 000042.
        numberText = prefix + "-" + std::to_string(year) + "-" + std::string(6 - numberText.size(), '0') + numberText;
        runPrepared(insertDocument_,
                    {type, total.minor(), SqlValue(supplierId), numberText, Period::formatForSql(now), due, warehouse});
        // The new row id ties the audit rows, items, batches and journal rows to the document.
        const std::int64_t documentId = db_.lastInsertRowid();
        // The creation audit text carries the number, the formatted total and the line count.
        runPrepared(audit_, {"document.created", documentId,
                             numberText + " на " + total.format(true) + ", " + std::to_string(lines.size()) + " поз.",
                             documentId});
        // Items are written in line order with the card's name and price, so cards must stay
        // index-aligned with lines.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            runPrepared(insertItem_, {documentId, lines[i].product.id(), cards[i].name, lines[i].quantity,
                                      lines[i].cost, cards[i].price});
        }

        // Only a count reads the costing method, and its value is not used.
        if (!isReceipt) runPrepared(method_, {});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::int64_t id = lines[i].product.id();
            const double q = lines[i].quantity;
            const double stock = cards[i].stock;
            // A receipt adds its quantity to stock and sets the card's cost to the line's cost,
            // then books a batch and an incoming journal row.
            if (isReceipt) {
                runPrepared(addStock_, {q, lines[i].cost, id});
                receive(id, documentId, supplierId, q, stock, lines[i].cost);
                runPrepared(movement_, {id, cards[i].name, "in", q, "Поступление", documentId, warehouse});
                continue;
            }
            // A count sets stock to the counted figure and posts only the difference: booked 10,
            // counted 7 gives -3.
            const double difference = q - stock;
            if (q != stock) runPrepared(setStock_, {q, id});
            // A difference within 1e-9 writes no batch and no journal row.
            if (std::abs(difference) <= 1e-9) continue;
            if (difference > 0) {
                // Found over: the surplus comes in as a batch without a supplier, at the average
                // cost.
                receive(id, documentId, std::nullopt, difference, stock, std::nullopt);
            } else {
                // Found short: the shortage is taken from the open batches oldest first. Each take
                // lowers the batch and is recorded as consumption at that batch's cost; a shortage
                // larger than the batches hold is left uncovered.
                std::vector<OpenBatch> open = openBatches(id);
                double remaining = -difference;
                for (OpenBatch& batch : open) {
                    if (remaining <= 1e-9) break;
                    const double take = std::min(batch.left, remaining);
                    runPrepared(takeBatch_, {take, batch.id});
                    runPrepared(consume_, {batch.id, id, documentId, take, batch.cost});
                    batch.left -= take;
                    remaining -= take;
                }
                // The average is then figured from what the batches hold after the takes.
                storeAverage(id, open);
            }
            // Over and short counts alike book one adjustment row carrying the signed difference.
            runPrepared(movement_, {id, cards[i].name, "adjust", difference, "Инвентаризация", documentId, warehouse});
        }
        // Posting stamps the time, and the second audit row is written inside the same
        // transaction.
        runPrepared(markPosted_, {Period::formatForSql(AppClock().now()), documentId});
        runPrepared(audit_, {"document.posted", documentId, total.format(true), documentId});
        db_.exec("COMMIT");
    }

    // Open batches of a product with quantity left, oldest received first, with the id breaking
    // ties.
    std::vector<OpenBatch> openBatches(std::int64_t productId) {
        std::vector<OpenBatch> open;
        runPrepared(openBatches_, {productId}, [&](SqliteStatement& s) {
            open.push_back({s.column(0).integer(), s.column(1).integer(), s.column(2).toDouble().value_or(0)});
        });
        return open;
    }
    // The average the batches hold, or without any the stored one, else the card's cost.
    std::int64_t averageOf(std::int64_t productId, const std::vector<OpenBatch>& open) {
        // Weighted by quantity left: 2 units at 100 and 6 at 140 give (200 + 840) / 8 = 130. Empty
        // or used-up batches are skipped.
        double quantity = 0;
        double value = 0;
        for (const OpenBatch& batch : open) {
            if (!(batch.left > 0)) continue;
            quantity += batch.left;
            value += batch.left * static_cast<double>(batch.cost);
        }
        if (quantity > 1e-9) return std::llround(value / quantity);
        std::int64_t average = 0;
        runPrepared(storedAverage_, {productId}, [&](SqliteStatement& s) {
            // Without batch stock, a stored average of 0 falls back to the card's cost; a missing
            // product gives 0.
            average = s.column(0).integer() != 0 ? s.column(0).integer() : s.column(1).integer();
        });
        return average;
    }
    void storeAverage(std::int64_t productId, const std::vector<OpenBatch>& open) {
        runPrepared(setAverage_, {averageOf(productId, open), productId});
    }
    // A batch of the quantity, at the cost given or the average, making up a shortfall first.
    void receive(std::int64_t productId, std::int64_t documentId, std::optional<std::int64_t> supplierId, double q,
                 double stockBefore, std::optional<std::int64_t> cost) {
        std::vector<OpenBatch> open = openBatches(productId);
        // A batch with no cost given takes the average of the batches already open.
        const std::int64_t unit = cost ? *cost : averageOf(productId, open);
        // Negative stock before the document is a shortfall the new quantity makes good first.
        // Stock -3 with 5 received gives a batch of 5 with 2 left, plus a shortfall consumption of
        // 3 at the batch's unit cost.
        double shortfall = std::min(q, std::max(0.0, -stockBefore));
        // Tiny values snap: under 1e-9 there is no shortfall, and when nearly all the quantity
        // would be shortfall, all of it is.
        if (shortfall <= 1e-9) shortfall = 0;
        if (q - shortfall <= 1e-9) shortfall = q;
        runPrepared(insertBatch_, {productId, documentId, SqlValue(supplierId), unit, q, q - shortfall});
        const std::int64_t batchId = db_.lastInsertRowid();
        if (shortfall > 0) runPrepared(shortfall_, {batchId, productId, shortfall, unit});
        // The new batch joins the open list in memory instead of being read back, then the average
        // is stored.
        open.push_back({batchId, unit, q - shortfall});
        storeAverage(productId, open);
    }

    // The connection the statements were prepared on; it must outlive this object.
    SqliteConnection& db_;
    SqliteStatement product_, supplier_, numberUpsert_, numberRead_, paymentDays_, store_, warehouse_, method_,
        insertDocument_, audit_, insertItem_, addStock_, setStock_, openBatches_, storedAverage_, insertBatch_,
        shortfall_, takeBatch_, consume_, setAverage_, movement_, markPosted_;
};

// Loads a product's full row; the dereference assumes the id exists.
Product productOf(SqliteConnection& db, std::int64_t id) {
    return Product::fromMap(*db.queryOne("SELECT * FROM products WHERE id = ?", {id}));
}

// Random products with 1 to 40 units each, costed at the product's current cost.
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
    // Changes are 1 to 5 units; a short count never goes below 0.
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

// The same lines in createDocument's input form.
std::vector<DocumentLineInput> inputsOf(const std::vector<Line>& lines) {
    std::vector<DocumentLineInput> inputs;
    for (const Line& line : lines) {
        inputs.push_back({.cost = Money::fromMinor(line.cost), .product = line.product, .quantity = line.quantity});
    }
    return inputs;
}

// Runs createDocument and the bare SQL once per iteration on the shared shop, summing the seconds
// of each.
template <typename Raw, typename Make>
void compare(benchmark::State& state, int lineCount, const std::string& type, Make makeLines, Raw raw) {
    PartnersShop& shop = PartnersShop::shared();
    RawDocumentSql sql(shop.db());
    double repoSeconds = 0;
    double rawSeconds = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        // Each contender gets its own fresh draw, made before any timing, so the drawing is never
        // counted.
        const std::vector<Line> rawLines = makeLines(shop, lineCount);
        // A supplier is drawn for the bound every time; the count's bound ignores it.
        const std::int64_t rawSupplier = shop.randomSupplier();
        const std::vector<DocumentLineInput> inputs = inputsOf(makeLines(shop, lineCount));
        const std::optional<std::int64_t> supplier =
            type == "receipt" ? std::optional<std::int64_t>(shop.randomSupplier()) : std::nullopt;
        // Each starts from a checkpointed log: the commit that happens to cross the log's limit
        // copies it into the file, which is neither contender's work, and in turn a regular
        // rhythm would hand it to the same one every time.
        const auto checkpoint = [&] { shop.db().exec("PRAGMA wal_checkpoint(PASSIVE)"); };
        // The checkpoint runs before the clock starts, so its cost lands on neither figure.
        const auto runRaw = [&] {
            checkpoint();
            const auto start = Clock::now();
            raw(sql, rawLines, rawSupplier);
            rawSeconds += secondsSince(start);
        };
        // The two take turns going first, so neither always finds the pages the other warmed.
        if (rawFirst) runRaw();
        checkpoint();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(
            shop.repository().documents().createDocument(inputs, "", supplier, std::nullopt, type));
        const double seconds = secondsSince(start);
        repoSeconds += seconds;
        // Manual time reports only createDocument's seconds as the iteration's time.
        state.SetIterationTime(seconds);
        if (!rawFirst) runRaw();
        rawFirst = !rawFirst;
    }
    reportAgainstBound(state, "createDocument", repoSeconds, rawSeconds, kTargetRatio);
}

void BM_CreateDocumentReceiptFiftyLines(benchmark::State& state) {
    // A 50-line receipt; the lambda passes the drawn supplier to the bound.
    compare(state, 50, "receipt", receiptLines,
            [](RawDocumentSql& sql, const std::vector<Line>& lines, std::int64_t supplier) {
                sql.receipt(lines, supplier);
            });
}
BENCHMARK(BM_CreateDocumentReceiptFiftyLines)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateDocumentInventoryThousandLines(benchmark::State& state) {
    // A 1 000-line count; the bound takes no supplier.
    compare(state, 1000, "inventory", countLines,
            [](RawDocumentSql& sql, const std::vector<Line>& lines, std::int64_t) { sql.inventory(lines); });
}
BENCHMARK(BM_CreateDocumentInventoryThousandLines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro::bench
