#include "data/repositories/products/product_search_index.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unistd.h>

#include "core/text/trim.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace {

constexpr const char* kFileName = "product-search.db";
// Raised whenever the file's tables or their meaning change, so an older file is rebuilt.
constexpr const char* kFormat = "2";
// Ranks of one archive state lie strictly between its base and base + kStateSpan; a build leaves
// kSpacing between neighbours, so many products fit between two before any relabelling.
constexpr std::int64_t kStateSpan = std::int64_t{1} << 61;
constexpr std::int64_t kSpacing = std::int64_t{1} << 24;
// A relabelled window is widened until each of its ranks gets at least this much room.
constexpr std::int64_t kRelabelGap = std::int64_t{1} << 10;
constexpr std::size_t kLongestCountedGram = 3;
// Longer texts are counted as this long: a search of more "_" than this reads every text.
constexpr std::size_t kLongestCountedText = 255;

std::int64_t baseOf(bool archived) { return archived ? kStateSpan : 0; }

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The distinct substrings of one to three code points of the texts, and "" for the product.
std::unordered_set<std::string_view> gramsOf(const std::array<std::string, 3>& texts) {
    std::unordered_set<std::string_view> grams{std::string_view()};
    std::vector<std::size_t> starts;
    for (const std::string& text : texts) {
        starts.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
        }
        starts.push_back(text.size());
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            for (std::size_t n = 1; n <= kLongestCountedGram && i + n < starts.size(); ++n) {
                grams.insert(std::string_view(text).substr(starts[i], starts[i + n] - starts[i]));
            }
        }
    }
    return grams;
}

// The length in code points of the longest of the texts, at most kLongestCountedText.
std::int64_t longestOf(const std::array<std::string, 3>& texts) {
    std::size_t longest = 0;
    for (const std::string& text : texts) longest = std::max(longest, codePoints(text));
    return static_cast<std::int64_t>(std::min(longest, kLongestCountedText));
}

// The collation version ICU gives the order of names: another version may order them otherwise.
std::string collatorVersion() {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("ru", &status);
    if (U_FAILURE(status)) return "none";
    UVersionInfo version;
    ucol_getVersion(collator, version);
    ucol_close(collator);
    std::string text;
    for (const std::uint8_t part : version) text += std::to_string(part) + ".";
    return text;
}

// A savepoint of its own, so that the index's writes are one unit whether or not the caller has a
// transaction open. Outside one it starts a deferred transaction, which locks only the files it
// writes (the index file), not the database, for what is a read of the catalogue.
class IndexSavepoint {
public:
    explicit IndexSavepoint(SqliteConnection& db) : db_(db) { db_.execute("SAVEPOINT product_search"); }
    ~IndexSavepoint() {
        if (released_) return;
        try {
            db_.execute("ROLLBACK TO product_search");
            db_.execute("RELEASE product_search");
        } catch (const SqliteError&) {  // SQLite rolled back by itself; nothing is left to undo
        }
    }
    IndexSavepoint(const IndexSavepoint&) = delete;
    IndexSavepoint& operator=(const IndexSavepoint&) = delete;
    void release() {
        db_.execute("RELEASE product_search");
        released_ = true;
    }

private:
    SqliteConnection& db_;
    bool released_ = false;
};

// The ranks of up to count entries of a state just before and just after a place in the order
// (a name and a product id), nearest first.
struct Neighbours {
    std::vector<std::int64_t> before;
    std::vector<std::int64_t> after;
};

Neighbours neighboursOf(SqliteConnection& db, bool archived, const std::string& name, std::int64_t productId,
                        std::int64_t count) {
    const std::vector<SqlValue> at{archived ? 1 : 0, name, productId, count};
    const auto ranks = [&](const char* sql) {
        std::vector<std::int64_t> found;
        for (const SqlRow& row : db.query(sql, at)) found.push_back(row["rank"].integer());
        return found;
    };
    return {ranks("SELECT rank FROM product_search.entries WHERE archived = ?1 AND (sort_key, pid) < (ukey(?2), ?3) "
                  "ORDER BY sort_key DESC, pid DESC LIMIT ?4"),
            ranks("SELECT rank FROM product_search.entries WHERE archived = ?1 AND (sort_key, pid) > (ukey(?2), ?3) "
                  "ORDER BY sort_key, pid LIMIT ?4")};
}

std::string phraseOf(const std::string& run) { return "\"" + replaceAll(run, "\"", "\"\"") + "\""; }

const char* const kCountGram =
    "INSERT INTO product_search.gram_counts (gram, archived, products) VALUES (?, ?, ?) "
    "ON CONFLICT (gram, archived) DO UPDATE SET products = products + excluded.products";
const char* const kCountLongest =
    "INSERT INTO product_search.longest_counts (archived, longest, products) VALUES (?, ?, ?) "
    "ON CONFLICT (archived, longest) DO UPDATE SET products = products + excluded.products";
const char* const kInsertText = "INSERT INTO product_search.grams (rowid, name, barcode, sku) VALUES (?, ?, ?, ?)";

}  // namespace

// One product as the index holds it: its rank, state, name as stored and case-folded texts.
struct ProductSearchIndex::Entry {
    std::int64_t rank = 0;
    std::int64_t productId = 0;
    bool archived = false;
    std::string name;
    std::array<std::string, 3> folded;  // name, barcode, SKU
};

ProductSearchIndex::ProductSearchIndex(DatabaseService& database) : database_(database) {}

SqliteConnection& ProductSearchIndex::_db() { return database_.db(); }

std::string ProductSearchIndex::path() const {
    return (std::filesystem::path(database_.cacheDirectory()) / kFileName).string();
}

ProductSearchIndex::Search ProductSearchIndex::searchFor(SqliteConnection& db, const std::string& text) {
    Search search;
    search.pattern = "%" + text + "%";
    // Folding first, then splitting at the wildcards, is what the LIKE test does with the pattern.
    const std::string folded = db.scalar("SELECT ufold(?)", {search.pattern}).text();
    std::string run;
    for (const char c : folded + "%") {
        if (c == '%' || c == '_') {
            if (!run.empty()) search.runs.push_back(run);
            run.clear();
            if (c == '_') ++search.anyCharacters;
        } else {
            run += c;
        }
    }
    return search;
}

bool ProductSearchIndex::ensureCurrent() {
    SqliteConnection& db = _db();
    if (db.handle() == unusable_) return false;
    // A read-only connection (a reader off the UI thread) can neither build nor follow the index:
    // it searches the database itself.
    if (sqlite3_db_readonly(db.handle(), "main") == 1) {
        unusable_ = db.handle();
        return false;
    }
    try {
        if (!_attach(db)) return false;
        _catchUp(db);
        return true;
    } catch (const SqliteError& error) {
        switch (error.primaryCode()) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return false;  // another connection is writing it: this once, without it
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB:
            case SQLITE_ERROR:
                // A broken file, or one whose tables are not what they should be: it is only a
                // cache, so it is built afresh (outside a transaction; inside one, later).
                if (!db.autocommit()) return false;
                rebuild();
                return sqlite3_db_filename(db.handle(), "product_search") != nullptr;
            default:
                throw;
        }
    }
}

void ProductSearchIndex::rebuild() {
    SqliteConnection& db = _db();
    if (!db.autocommit()) throw std::logic_error("ProductSearchIndex::rebuild inside a transaction");
    if (sqlite3_db_filename(db.handle(), "product_search")) db.execute("DETACH DATABASE product_search");
    const std::string file = path();
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix, ignored);
    _attach(db);
}

bool ProductSearchIndex::_attach(SqliteConnection& db) {
    if (sqlite3_db_filename(db.handle(), "product_search")) return true;
    // ATTACH is refused inside a transaction; the caller then searches without the index.
    if (!db.autocommit()) return false;
    if (!sqlite3_compileoption_used("ENABLE_FTS5")) {
        unusable_ = db.handle();
        return false;
    }
    const std::string file = path();
    // Created private before SQLite opens it: it holds the catalogue.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    db.execute("ATTACH DATABASE ? AS product_search", {file});
    db.exec("PRAGMA product_search.journal_mode = WAL; PRAGMA product_search.synchronous = NORMAL;");
    db.exec(
        "CREATE TEMP TABLE IF NOT EXISTS product_search_pending (pid INTEGER PRIMARY KEY);"
        "CREATE TEMP TRIGGER IF NOT EXISTS product_search_insert AFTER INSERT ON main.products BEGIN "
        "INSERT OR IGNORE INTO product_search_pending (pid) VALUES (new.id); END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS product_search_update AFTER UPDATE OF id, name, barcode, sku, archived "
        "ON main.products BEGIN INSERT OR IGNORE INTO product_search_pending (pid) VALUES (old.id); "
        "INSERT OR IGNORE INTO product_search_pending (pid) VALUES (new.id); END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS product_search_delete AFTER DELETE ON main.products BEGIN "
        "INSERT OR IGNORE INTO product_search_pending (pid) VALUES (old.id); END;");
    if (!_matchesDatabase(db)) _build(db);
    return true;
}

bool ProductSearchIndex::_matchesDatabase(SqliteConnection& db) {
    if (db.scalar("SELECT 1 FROM product_search.sqlite_schema WHERE name = 'meta'").isNull()) return false;
    std::unordered_map<std::string, SqlValue> meta;
    for (const SqlRow& row : db.query("SELECT key, value FROM product_search.meta")) {
        meta[row["key"].text()] = row["value"];
    }
    const auto text = [&](const char* key) { return meta.count(key) ? meta[key].text() : std::string(); };
    if (text("format") != kFormat || text("collator") != collatorVersion() ||
        text("schema") != db.scalar("PRAGMA main.user_version").text()) {
        return false;
    }
    // The audit row it saw last must still be there unchanged, or this is another database.
    const std::int64_t seen = meta["audit_id"].toInt().value_or(0);
    if (seen > 0 && db.scalar("SELECT at FROM main.audit_log WHERE id = ?", {seen}).text() != text("audit_at")) {
        return false;
    }
    _catchUp(db);
    return db.scalar("SELECT MAX(id) FROM main.products").toInt() ==
           db.scalar("SELECT MAX(pid) FROM product_search.entries").toInt();
}

void ProductSearchIndex::_build(SqliteConnection& db) {
    IndexSavepoint savepoint(db);
    db.exec(
        "DROP TABLE IF EXISTS product_search.meta; DROP TABLE IF EXISTS product_search.grams;"
        "DROP TABLE IF EXISTS product_search.entries; DROP TABLE IF EXISTS product_search.gram_counts;"
        "DROP TABLE IF EXISTS product_search.longest_counts;"
        "CREATE TABLE product_search.meta (key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
        "CREATE TABLE product_search.entries (rank INTEGER PRIMARY KEY, pid INTEGER NOT NULL UNIQUE, "
        "archived INTEGER NOT NULL, sort_key BLOB NOT NULL);"
        "CREATE TABLE product_search.gram_counts (gram TEXT NOT NULL, archived INTEGER NOT NULL, "
        "products INTEGER NOT NULL, PRIMARY KEY (gram, archived)) WITHOUT ROWID;"
        "CREATE TABLE product_search.longest_counts (archived INTEGER NOT NULL, longest INTEGER NOT NULL, "
        "products INTEGER NOT NULL, PRIMARY KEY (archived, longest)) WITHOUT ROWID;"
        "CREATE VIRTUAL TABLE product_search.grams USING fts5(name, barcode, sku, tokenize = 'grams');"
        // A larger in-memory part than the default 1 MB: a build writes far fewer segments to merge.
        "INSERT INTO product_search.grams (grams, rank) VALUES ('hashsize', 33554432);");
    db.execute(
        "INSERT INTO product_search.entries (rank, pid, archived, sort_key) "
        "SELECT CASE WHEN state THEN ?1 ELSE 0 END + ?2 * row_number() OVER (PARTITION BY state ORDER BY k, id), "
        "id, state, k FROM (SELECT id, archived <> 0 AS state, ukey(name) AS k FROM main.products)",
        {kStateSpan, kSpacing});

    // The texts go in in rank order, and their substrings are counted on the way.
    std::array<std::unordered_map<std::string, std::int64_t>, 2> counts;
    std::array<std::unordered_map<std::int64_t, std::int64_t>, 2> longest;
    {
        SqliteStatement insert = db.prepare(kInsertText);
        CachedStatement rows = db.cached(
            "SELECT e.rank, e.archived, ufold(p.name), ufold(COALESCE(p.barcode, '')), ufold(COALESCE(p.sku, '')) "
            "FROM product_search.entries e JOIN main.products p ON p.id = e.pid ORDER BY e.rank");
        std::array<std::string, 3> texts;
        while (rows->step()) {
            for (int i = 0; i < 3; ++i) texts[static_cast<std::size_t>(i)] = rows->column(i + 2).text();
            insert.bindAll({rows->column(0), texts[0], texts[1], texts[2]});
            insert.step();
            insert.reset();
            const std::size_t state = rows->column(1).integer() != 0 ? 1 : 0;
            for (const std::string_view gram : gramsOf(texts)) ++counts[state][std::string(gram)];
            ++longest[state][longestOf(texts)];
        }
    }
    for (std::size_t state = 0; state < counts.size(); ++state) {
        for (const auto& [gram, products] : counts[state]) {
            db.execute(kCountGram, {gram, static_cast<std::int64_t>(state), products});
        }
        for (const auto& [length, products] : longest[state]) {
            db.execute(kCountLongest, {static_cast<std::int64_t>(state), length, products});
        }
    }
    db.exec("CREATE INDEX product_search.entries_order ON entries (archived, sort_key, pid);");
    db.execute("INSERT INTO product_search.meta (key, value) VALUES ('format', ?), ('collator', ?), ('schema', ?)",
               {kFormat, collatorVersion(), db.scalar("PRAGMA main.user_version").text()});
    _markSeen(db);
    db.exec("DELETE FROM temp.product_search_pending");
    savepoint.release();
    // The build went through the write-ahead log, which would otherwise keep its whole size.
    if (db.autocommit()) db.exec("PRAGMA product_search.wal_checkpoint(TRUNCATE)");
}

void ProductSearchIndex::_markSeen(SqliteConnection& db) {
    const std::optional<SqlRow> last = db.queryOne("SELECT id, at FROM main.audit_log ORDER BY id DESC LIMIT 1");
    db.execute(
        "INSERT INTO product_search.meta (key, value) VALUES ('audit_id', ?), ('audit_at', ?) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
        {last ? (*last)["id"] : SqlValue(0), last ? (*last)["at"] : SqlValue("")});
}

void ProductSearchIndex::_catchUp(SqliteConnection& db) {
    const SqlValue seen = db.scalar("SELECT value FROM product_search.meta WHERE key = 'audit_id'");
    const SqlValue last = db.scalar("SELECT MAX(id) FROM main.audit_log");
    std::vector<std::int64_t> changed;
    for (const SqlRow& row : db.query("SELECT pid FROM temp.product_search_pending")) {
        changed.push_back(row["pid"].integer());
    }
    // Products added without an audit row by another connection are still the newest ids.
    for (const SqlRow& row : db.query(
             "SELECT id FROM main.products WHERE id > (SELECT COALESCE(MAX(pid), 0) FROM product_search.entries)")) {
        changed.push_back(row["id"].integer());
    }
    if (changed.empty() && last.toInt().value_or(0) == seen.toInt().value_or(0)) return;
    for (const SqlRow& row :
         db.query("SELECT DISTINCT entity_id FROM main.audit_log WHERE id > ? AND entity = 'product' "
                  "AND entity_id IS NOT NULL",
                  {seen})) {
        changed.push_back(row["entity_id"].integer());
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());

    IndexSavepoint savepoint(db);
    for (const std::int64_t productId : changed) _sync(db, productId);
    db.exec("DELETE FROM temp.product_search_pending");
    _markSeen(db);
    savepoint.release();
}

void ProductSearchIndex::_sync(SqliteConnection& db, std::int64_t productId) {
    const std::optional<SqlRow> product = db.queryOne(
        "SELECT name, ufold(name) AS folded_name, ufold(COALESCE(barcode, '')) AS folded_barcode, "
        "ufold(COALESCE(sku, '')) AS folded_sku, archived <> 0 AS state FROM main.products WHERE id = ?",
        {productId});
    const std::optional<SqlRow> held = db.queryOne(
        "SELECT e.rank, e.archived, e.sort_key = ukey(?2) AS same_key, g.name, g.barcode, g.sku "
        "FROM product_search.entries e JOIN product_search.grams g ON g.rowid = e.rank WHERE e.pid = ?1",
        {productId, product ? (*product)["name"] : SqlValue()});

    std::optional<Entry> old;
    if (held) {
        old = Entry{(*held)["rank"].integer(),
                    productId,
                    (*held)["archived"].integer() != 0,
                    "",
                    {(*held)["name"].text(), (*held)["barcode"].text(), (*held)["sku"].text()}};
    }
    if (!product) {
        if (old) _remove(db, *old);
        return;
    }
    Entry entry{
        0,
        productId,
        (*product)["state"].integer() != 0,
        (*product)["name"].text(),
        {(*product)["folded_name"].text(), (*product)["folded_barcode"].text(), (*product)["folded_sku"].text()}};
    if (old && old->archived == entry.archived && (*held)["same_key"].integer() == 1) {
        if (old->folded == entry.folded) return;
        // Same place in the order: only the texts change.
        db.execute("DELETE FROM product_search.grams WHERE rowid = ?", {old->rank});
        db.execute(kInsertText, {old->rank, entry.folded[0], entry.folded[1], entry.folded[2]});
        _count(db, *old, -1);
        _count(db, entry, 1);
        return;
    }
    if (old) _remove(db, *old);
    _place(db, entry);
}

void ProductSearchIndex::_remove(SqliteConnection& db, const Entry& entry) {
    db.execute("DELETE FROM product_search.grams WHERE rowid = ?", {entry.rank});
    db.execute("DELETE FROM product_search.entries WHERE rank = ?", {entry.rank});
    _count(db, entry, -1);
}

void ProductSearchIndex::_place(SqliteConnection& db, Entry& entry) {
    const std::int64_t base = baseOf(entry.archived);
    const Neighbours next = neighboursOf(db, entry.archived, entry.name, entry.productId, 1);
    const std::int64_t low = next.before.empty() ? base : next.before.front();
    const std::int64_t high = next.after.empty() ? base + kStateSpan : next.after.front();
    if (next.after.empty() && high - low > kSpacing) {
        entry.rank = low + kSpacing;  // at the end: the usual spacing
    } else if (high - low >= 2) {
        entry.rank = low + (high - low) / 2;
    } else {
        _relabel(db, entry);
    }
    db.execute("INSERT INTO product_search.entries (rank, pid, archived, sort_key) VALUES (?1, ?2, ?3, ukey(?4))",
               {entry.rank, entry.productId, entry.archived ? 1 : 0, entry.name});
    db.execute(kInsertText, {entry.rank, entry.folded[0], entry.folded[1], entry.folded[2]});
    _count(db, entry, 1);
}

void ProductSearchIndex::_relabel(SqliteConnection& db, Entry& entry) {
    // No room left between the neighbours: the entries around the new one are spread evenly over
    // a window wide enough to give each of them room again.
    const std::int64_t base = baseOf(entry.archived);
    Neighbours window;
    std::int64_t low = base;
    std::int64_t high = base + kStateSpan;
    for (std::size_t size = 8;; size *= 2) {
        // One more on each side than the window holds: the ranks that bound it stay where they are.
        window = neighboursOf(db, entry.archived, entry.name, entry.productId, static_cast<std::int64_t>(size) + 1);
        low = window.before.size() > size ? window.before[size] : base;
        high = window.after.size() > size ? window.after[size] : base + kStateSpan;
        window.before.resize(std::min(window.before.size(), size));
        window.after.resize(std::min(window.after.size(), size));
        const auto slots = static_cast<std::int64_t>(window.before.size() + window.after.size() + 2);
        const bool wholeState = low == base && high == base + kStateSpan;
        if ((high - low) / slots >= kRelabelGap || wholeState) break;
    }
    std::vector<std::int64_t> order(window.before.rbegin(), window.before.rend());
    const std::size_t slot = order.size();
    order.push_back(0);  // the new entry's place
    order.insert(order.end(), window.after.begin(), window.after.end());
    const std::int64_t step = (high - low) / static_cast<std::int64_t>(order.size() + 1);

    // Moved out of the way first (to ranks below every real one), then to their new ranks, so
    // no two entries meet on one rank on the way.
    std::vector<std::array<std::string, 3>> texts(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == slot) continue;
        const SqlRow row =
            *db.queryOne("SELECT name, barcode, sku FROM product_search.grams WHERE rowid = ?", {order[i]});
        texts[i] = {row["name"].text(), row["barcode"].text(), row["sku"].text()};
        db.execute("DELETE FROM product_search.grams WHERE rowid = ?", {order[i]});
        db.execute("UPDATE product_search.entries SET rank = ? WHERE rank = ?",
                   {-static_cast<std::int64_t>(i) - 1, order[i]});
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int64_t rank = low + step * static_cast<std::int64_t>(i + 1);
        if (i == slot) {
            entry.rank = rank;
            continue;
        }
        db.execute("UPDATE product_search.entries SET rank = ? WHERE rank = ?",
                   {rank, -static_cast<std::int64_t>(i) - 1});
        db.execute(kInsertText, {rank, texts[i][0], texts[i][1], texts[i][2]});
    }
}

void ProductSearchIndex::_count(SqliteConnection& db, const Entry& entry, std::int64_t delta) {
    for (const std::string_view gram : gramsOf(entry.folded)) {
        db.execute(kCountGram, {std::string(gram), entry.archived ? 1 : 0, delta});
    }
    db.execute(kCountLongest, {entry.archived ? 1 : 0, longestOf(entry.folded), delta});
}

void ProductSearchIndex::recheck(std::int64_t productId) {
    SqliteConnection& db = _db();
    if (!sqlite3_db_filename(db.handle(), "product_search")) return;
    db.execute("INSERT OR IGNORE INTO temp.product_search_pending (pid) VALUES (?)", {productId});
}

ProductSearchIndex::Hits ProductSearchIndex::find(bool archived, const Search& search, std::int64_t offset,
                                                  std::int64_t limit, bool withTotal) {
    SqliteConnection& db = _db();
    const std::int64_t low = baseOf(archived);
    const std::int64_t high = low + kStateSpan;
    const int state = archived ? 1 : 0;
    Hits hits;
    const auto collect = [&](const std::string& sql, std::vector<SqlValue> params) {
        CachedStatement rows = db.cached(sql);
        rows->bindAll(params);
        while (rows->step()) hits.ids.push_back(rows->column(0).integer());
    };
    const auto countOf = [&](const std::string& gram) {
        return db
            .scalar("SELECT products FROM product_search.gram_counts WHERE gram = ? AND archived = ?", {gram, state})
            .toInt()
            .value_or(0);
    };
    // Runs that do not settle a match alone (several, or with "_" between) are checked by LIKE
    // on the folded texts the index holds.
    const std::string like = " AND (ulike_folded(?5, name) OR ulike_folded(?5, barcode) OR ulike_folded(?5, sku))";

    if (search.runs.empty() && search.anyCharacters == 0) {
        collect(
            "SELECT pid FROM product_search.entries WHERE rank > ?1 AND rank < ?2 ORDER BY rank "
            "LIMIT ?3 OFFSET ?4",
            {low, high, limit, offset});
        if (withTotal) hits.total = countOf("");
        return hits;
    }
    if (search.runs.empty()) {
        // Only "_" wildcards: nothing to look up, every text is tested.
        const std::string where = " FROM product_search.grams WHERE rowid > ?1 AND rowid < ?2" + like;
        collect("SELECT e.pid FROM product_search.entries e WHERE e.rank IN (SELECT rowid" + where +
                    " ORDER BY rowid LIMIT ?3 OFFSET ?4) ORDER BY e.rank",
                {low, high, limit, offset, search.pattern});
        if (withTotal && search.anyCharacters <= kLongestCountedText) {
            // Such a pattern matches exactly the products with a text of at least that many characters.
            hits.total = db.scalar(
                               "SELECT COALESCE(SUM(products), 0) FROM product_search.longest_counts "
                               "WHERE archived = ? AND longest >= ?",
                               {state, static_cast<std::int64_t>(search.anyCharacters)})
                             .integer();
        } else if (withTotal) {
            hits.total = db.scalar("SELECT count(*)" + where, {low, high, {}, {}, search.pattern}).integer();
        }
        return hits;
    }

    std::string match;
    for (const std::string& run : search.runs) match += (match.empty() ? "" : " AND ") + phraseOf(run);
    const bool exact = search.runs.size() == 1 && search.anyCharacters == 0;
    const std::string where =
        " FROM product_search.grams WHERE grams MATCH ?6 AND rowid > ?1 AND rowid < ?2" + (exact ? "" : like);
    collect("SELECT e.pid FROM product_search.entries e WHERE e.rank IN (SELECT rowid" + where +
                " ORDER BY rowid LIMIT ?3 OFFSET ?4) ORDER BY e.rank",
            {low, high, limit, offset, search.pattern, match});
    if (withTotal) {
        if (exact && codePoints(search.runs.front()) <= kLongestCountedGram) {
            hits.total = countOf(search.runs.front());
        } else {
            hits.total = db.scalar("SELECT count(*)" + where, {low, high, {}, {}, search.pattern, match}).integer();
        }
    }
    return hits;
}

}  // namespace kavro
