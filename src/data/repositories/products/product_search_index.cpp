#include "data/repositories/products/product_search_index.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text/trim.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// Shorter runs match no trigram, so they cannot narrow anything.
constexpr std::size_t kMinimumRun = 3;

std::size_t characterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// The folded text of one row, as the search's LIKE test folds it.
const char* const kFoldedColumns = "ufold(name), ufold(COALESCE(barcode, '')), ufold(COALESCE(sku, ''))";

}  // namespace

std::optional<std::string> ProductSearchIndex::prefilterFor(SqliteConnection& db, const std::string& likePattern) {
    // Folding first, then splitting at the wildcards, is what the LIKE test does with the pattern.
    const std::string folded = db.scalar("SELECT ufold(?)", {likePattern}).text();
    std::vector<std::string> runs;
    std::string run;
    for (const char c : folded + "%") {
        if (c == '%' || c == '_') {
            if (characterCount(run) >= kMinimumRun) runs.push_back(run);
            run.clear();
        } else {
            run += c;
        }
    }
    if (runs.empty()) return std::nullopt;
    std::string query;
    for (const std::string& r : runs) {
        if (!query.empty()) query += " AND ";
        query += "\"" + replaceAll(r, "\"", "\"\"") + "\"";
    }
    return query;
}

void ProductSearchIndex::ensureCurrent(SqliteConnection& db) {
    const std::int64_t version = db.scalar("PRAGMA data_version").toInt().value_or(0);
    const bool built =
        !db.scalar("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = 'product_search_state'").isNull();
    if (built && db.scalar("SELECT data_version FROM temp.product_search_state").toInt() == version) return;

    // The state row goes in last: an index left half-built by a failure is rebuilt next time.
    db.exec(
        "DROP TABLE IF EXISTS temp.product_search_state;"
        "DROP TRIGGER IF EXISTS temp.product_search_insert;"
        "DROP TRIGGER IF EXISTS temp.product_search_update;"
        "DROP TRIGGER IF EXISTS temp.product_search_delete;"
        "DROP TABLE IF EXISTS temp.product_search;"
        "CREATE VIRTUAL TABLE temp.product_search USING fts5(name, barcode, sku, "
        "tokenize = 'trigram case_sensitive 1');");
    db.exec(std::string("INSERT INTO temp.product_search (rowid, name, barcode, sku) SELECT id, ") + kFoldedColumns +
            " FROM main.products;");
    db.exec(std::string(
                "CREATE TEMP TRIGGER product_search_insert AFTER INSERT ON main.products BEGIN "
                "INSERT INTO product_search (rowid, name, barcode, sku) VALUES (new.id, ufold(new.name), "
                "ufold(COALESCE(new.barcode, '')), ufold(COALESCE(new.sku, ''))); END;"
                "CREATE TEMP TRIGGER product_search_update AFTER UPDATE OF id, name, barcode, sku ON main.products "
                "BEGIN DELETE FROM product_search WHERE rowid = old.id; "
                "INSERT INTO product_search (rowid, name, barcode, sku) VALUES (new.id, ufold(new.name), "
                "ufold(COALESCE(new.barcode, '')), ufold(COALESCE(new.sku, ''))); END;"
                "CREATE TEMP TRIGGER product_search_delete AFTER DELETE ON main.products BEGIN "
                "DELETE FROM product_search WHERE rowid = old.id; END;"
                "CREATE TEMP TABLE product_search_state (data_version INTEGER NOT NULL);"));
    db.execute("INSERT INTO temp.product_search_state (data_version) VALUES (?)", {version});
}

}  // namespace kavro
