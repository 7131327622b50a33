#include "data/repositories/products/product_search_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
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
// Where a build writes, so the file of that name is always a finished one.
constexpr const char* kBuildingSuffix = ".building";
// Raised whenever the file's tables or their meaning change, so an older file is rebuilt.
constexpr const char* kFormat = "4";
// Ranks of one archive state lie strictly between its base and base + kStateSpan; a build leaves
// kSpacing between neighbours, so a few products fit between two before any relabelling. It is
// small because the full-text postings store the gaps between the ranks of a gram's products, one
// byte up to 127: at 16 the gaps of the common grams, a few products apart, stay within one byte.
constexpr std::int64_t kStateSpan = std::int64_t{1} << 61;
constexpr std::int64_t kSpacing = std::int64_t{1} << 4;
// A relabelled window is widened until each of its ranks gets at least this much room.
constexpr std::int64_t kRelabelGap = std::int64_t{1} << 2;
constexpr std::size_t kLongestCountedGram = 3;
// Longer texts are counted as this long: a search of more "_" than this reads every text.
constexpr std::size_t kLongestCountedText = 255;
// Catching up on more products than this is left to a build.
constexpr std::size_t kMostChangesCaughtUp = 5000;
// A file that fails this many builds in a row is given up until the database file changes.
constexpr int kMostBuilds = 3;
// A check of the products' hashes that keeps meeting changes is given up after this many tries.
constexpr int kMostChecks = 5;

std::int64_t baseOf(bool archived) { return archived ? kStateSpan : 0; }
bool stateOf(std::int64_t rank) { return rank >= kStateSpan; }

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte offsets at which the text's code points start, and its size.
std::vector<std::size_t> codePointStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

// Calls visit with each substring of one to three code points of the text, in order of where it
// starts, the shorter first.
template <typename Visit>
void forEachGram(std::string_view text, Visit&& visit) {
    const auto next = [&](std::size_t at) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        return at;
    };
    for (std::size_t start = 0; start < text.size(); start = next(start)) {
        std::size_t end = start;
        for (std::size_t n = 1; n <= kLongestCountedGram && end < text.size(); ++n) {
            end = next(end);
            visit(text.substr(start, end - start));
        }
    }
}

// The distinct substrings of one to three code points of the texts, and "" for the product.
void gramsOf(const std::array<std::string, 3>& texts, std::unordered_set<std::string_view>& grams) {
    grams.clear();
    grams.insert(std::string_view());
    for (const std::string& text : texts) forEachGram(text, [&](std::string_view gram) { grams.insert(gram); });
}

// How many products of each archive state hold each gram (and "" for all of them), counted over a
// build one look-up per gram met: the last product a gram was counted for tells a repeat from a
// product of its own.
class GramTally {
public:
    void add(std::size_t state, const std::array<std::string, 3>& texts) {
        ++product_;
        count(state, std::string_view());
        for (const std::string& text : texts) forEachGram(text, [&](std::string_view gram) { count(state, gram); });
    }
    // visit(gram, state, products) for every gram some product of the state holds.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const auto& [gram, held] : counts_) {
            for (std::size_t state = 0; state < held.products.size(); ++state) {
                if (held.products[state] > 0) visit(gram, state, held.products[state]);
            }
        }
    }

private:
    struct Held {
        std::array<std::int64_t, 2> products{};
        std::int64_t lastProduct = 0;
    };
    void count(std::size_t state, std::string_view gram) {
        auto found = counts_.find(gram);
        if (found == counts_.end()) found = counts_.emplace(kept_.emplace_back(gram), Held{}).first;
        if (found->second.lastProduct == product_) return;
        found->second.lastProduct = product_;
        ++found->second.products[state];
    }

    std::int64_t product_ = 0;
    // The grams' own bytes, which the keys point into: a deque's elements never move.
    std::deque<std::string> kept_;
    std::unordered_map<std::string_view, Held> counts_;
};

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

// What the listing shows of a product, hashed (FNV-1a): the products' sum of these tells an index
// that missed a change from one that did not.
std::int64_t productHash(std::int64_t id, bool archived, const std::string& name, const std::string& barcode,
                         const std::string& sku) {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto add = [&](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ULL;
        }
        hash ^= 0xFF;  // no byte of UTF-8 text: ends each part
        hash *= 1099511628211ULL;
    };
    add(std::to_string(id));
    add(archived ? "1" : "0");
    add(name);
    add(barcode);
    add(sku);
    return static_cast<std::int64_t>(hash);
}

std::int64_t wrappingSum(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The products' columns the index reads, with what it derives from them.
const char* const kProductRows =
    "SELECT id, archived <> 0, name, COALESCE(barcode, ''), COALESCE(sku, ''), ufold(name), "
    "ufold(COALESCE(barcode, '')), ufold(COALESCE(sku, '')) FROM main.products";

struct Cancelled {};

// The sum of the products' hashes as the products table gives it.
std::int64_t productsDigest(SqliteConnection& db, const std::atomic<bool>& cancel) {
    CachedStatement rows = db.cached(
        "SELECT id, archived <> 0, name, COALESCE(barcode, ''), COALESCE(sku, '') "
        "FROM main.products");
    std::int64_t digest = 0;
    for (std::int64_t row = 0; rows->step(); ++row) {
        if ((row & 4095) == 0 && cancel.load()) throw Cancelled{};
        digest =
            wrappingSum(digest, productHash(rows->column(0).integer(), rows->column(1).integer() != 0,
                                            rows->column(2).text(), rows->column(3).text(), rows->column(4).text()));
    }
    return digest;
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

std::string phraseOf(std::string_view run) { return "\"" + replaceAll(std::string(run), "\"", "\"\"") + "\""; }

const char* const kTables =
    "CREATE TABLE %s.meta (key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "CREATE TABLE %s.entries (rank INTEGER PRIMARY KEY, pid INTEGER NOT NULL, hash INTEGER NOT NULL);"
    "CREATE TABLE %s.gram_counts (gram TEXT NOT NULL, archived INTEGER NOT NULL, "
    "products INTEGER NOT NULL, PRIMARY KEY (gram, archived)) WITHOUT ROWID;"
    "CREATE TABLE %s.longest_counts (archived INTEGER NOT NULL, longest INTEGER NOT NULL, "
    "products INTEGER NOT NULL, PRIMARY KEY (archived, longest)) WITHOUT ROWID;"
    // Positions are not kept: a longer run is looked up as its three-character pieces and every
    // candidate tested, and no column sizes either: nothing ranks.
    "CREATE VIRTUAL TABLE %s.grams USING fts5(name, barcode, sku, tokenize = 'grams', detail = none, "
    "columnsize = 0);";

std::string inSchema(const char* sql, const std::string& schema) { return replaceAll(sql, "%s", schema); }

const char* const kCountGram =
    "INSERT INTO product_search.gram_counts (gram, archived, products) VALUES (?, ?, ?) "
    "ON CONFLICT (gram, archived) DO UPDATE SET products = products + excluded.products";
const char* const kCountLongest =
    "INSERT INTO product_search.longest_counts (archived, longest, products) VALUES (?, ?, ?) "
    "ON CONFLICT (archived, longest) DO UPDATE SET products = products + excluded.products";
const char* const kInsertText = "INSERT INTO product_search.grams (rowid, name, barcode, sku) VALUES (?, ?, ?, ?)";

// One product as a build reads it.
struct BuildRow {
    std::int64_t id = 0;
    std::size_t state = 0;  // 1 when archived
    std::int64_t hash = 0;
    std::array<std::string, 3> folded;
};

// Reads a build's products, in listing order, on a thread of its own and hands them over in
// batches, while the build's own thread writes the ones read before: the reading (sort keys,
// folding, hashing, counting the grams) takes about as long as the index's writing. The source
// connection is stepped by the reading thread alone until join() returns.
class RowReader {
public:
    RowReader(SqliteStatement& rows, GramTally& counts,
              std::array<std::unordered_map<std::int64_t, std::int64_t>, 2>& longest, std::int64_t& digest)
        : thread_([this, &rows, &counts, &longest, &digest] { read(rows, counts, longest, digest); }) {}
    ~RowReader() { join(); }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The next batch; empty once every product is read. Throws what the reading threw.
    std::vector<BuildRow> next() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
        if (ready_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return {};
        }
        std::vector<BuildRow> batch = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return batch;
    }
    // Stops the reading (at its next batch) and waits for its thread.
    void join() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    static constexpr std::size_t kBatch = 512;
    static constexpr std::size_t kMostBatches = 8;

    void read(SqliteStatement& rows, GramTally& counts,
              std::array<std::unordered_map<std::int64_t, std::int64_t>, 2>& longest, std::int64_t& digest) {
        std::exception_ptr error;
        try {
            std::vector<BuildRow> batch;
            bool wanted = true;
            while (wanted && rows.step()) {
                BuildRow& row = batch.emplace_back();
                row.id = rows.column(0).integer();
                const bool archived = rows.column(1).integer() != 0;
                row.state = archived ? 1 : 0;
                for (std::size_t i = 0; i < 3; ++i) row.folded[i] = rows.column(static_cast<int>(i) + 5).text();
                row.hash =
                    productHash(row.id, archived, rows.column(2).text(), rows.column(3).text(), rows.column(4).text());
                digest = wrappingSum(digest, row.hash);
                counts.add(row.state, row.folded);
                ++longest[row.state][longestOf(row.folded)];
                if (batch.size() == kBatch) {
                    wanted = hand(std::move(batch));
                    batch = {};
                    batch.reserve(kBatch);
                }
            }
            if (wanted && !batch.empty()) hand(std::move(batch));
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        error_ = error;
        finished_ = true;
        changed_.notify_all();
    }
    // Queues a batch, waiting while enough are queued; false once stopped.
    bool hand(std::vector<BuildRow>&& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return ready_.size() < kMostBatches || stopped_; });
        if (stopped_) return false;
        ready_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<BuildRow>> ready_;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: started once the rest is made
};

// Writes a complete index of the products the source connection reads (in one read transaction)
// into the file `target` through a connection of its own. Checks `cancel` as it goes.
void buildFile(SqliteConnection& source, const std::string& target, const std::string& databasePath,
               const std::atomic<bool>& cancel, std::atomic<int>& percent) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(target + suffix, ignored);
    {
        // Created private before SQLite opens it: it holds the catalogue.
        const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "product search index");
        ::close(fd);
    }
    SqliteConnection index(target);
    // A half-built file is deleted, never used: nothing to journal.
    index.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
    index.exec(inSchema(kTables, "main"));
    // A larger in-memory part than the default 1 MB: a build writes far fewer segments to merge.
    index.exec("INSERT INTO main.grams (grams, rank) VALUES ('hashsize', 67108864);");
    index.exec("BEGIN");

    const bool ownTransaction = source.autocommit();
    if (ownTransaction) source.exec("BEGIN");
    try {
        const std::int64_t products = source.scalar("SELECT COUNT(*) FROM main.products").integer();
        const SqlValue audit = source.scalar("SELECT MAX(id) FROM main.audit_log");
        const std::string schema = source.scalar("PRAGMA main.user_version").text();

        GramTally counts;
        std::array<std::unordered_map<std::int64_t, std::int64_t>, 2> longest;
        std::int64_t digest = 0;
        std::int64_t done = 0;
        std::array<std::int64_t, 2> lastRank{baseOf(false), baseOf(true)};
        SqliteStatement entry = index.prepare("INSERT INTO main.entries (rank, pid, hash) VALUES (?, ?, ?)");
        SqliteStatement text = index.prepare("INSERT INTO main.grams (rowid, name, barcode, sku) VALUES (?, ?, ?, ?)");
        SqliteStatement rows = source.prepare(std::string(kProductRows) + " ORDER BY archived <> 0, ukey(name), id");
        {
            RowReader reader(rows, counts, longest, digest);
            for (std::vector<BuildRow> batch = reader.next(); !batch.empty(); batch = reader.next()) {
                for (const BuildRow& row : batch) {
                    if ((done & 1023) == 0) {
                        if (cancel.load()) throw Cancelled{};
                        percent.store(static_cast<int>(
                            std::min<std::int64_t>(99, done * 100 / std::max<std::int64_t>(products, 1))));
                    }
                    ++done;
                    const std::int64_t rank = lastRank[row.state] += kSpacing;
                    entry.bindAll({rank, row.id, row.hash});
                    entry.step();
                    entry.reset();
                    text.bindAll({rank, row.folded[0], row.folded[1], row.folded[2]});
                    text.step();
                    text.reset();
                }
            }
        }
        if (ownTransaction) source.exec("COMMIT");

        SqliteStatement count =
            index.prepare("INSERT INTO main.gram_counts (gram, archived, products) VALUES (?, ?, ?)");
        counts.forEach([&](std::string_view gram, std::size_t state, std::int64_t products) {
            count.bindAll({std::string(gram), static_cast<std::int64_t>(state), products});
            count.step();
            count.reset();
        });
        for (std::size_t state = 0; state < longest.size(); ++state) {
            for (const auto& [length, products] : longest[state]) {
                index.execute("INSERT INTO main.longest_counts (archived, longest, products) VALUES (?, ?, ?)",
                              {static_cast<std::int64_t>(state), length, products});
            }
        }
        if (cancel.load()) throw Cancelled{};
        index.exec("CREATE UNIQUE INDEX main.entries_product ON entries (pid);");
        index.execute(
            "INSERT INTO main.meta (key, value) VALUES ('format', ?), ('collator', ?), ('schema', ?), "
            "('database', ?), ('audit_id', ?), ('digest', ?)",
            {kFormat, collatorVersion(), schema, databasePath, audit.isNull() ? SqlValue(0) : audit, digest});
        index.exec("COMMIT");
        // One segment per gram: smaller, and each lookup reads one list.
        index.exec("INSERT INTO main.grams (grams) VALUES ('optimize')");
    } catch (...) {
        if (ownTransaction && !source.autocommit()) source.exec("ROLLBACK");
        throw;
    }
}

}  // namespace

// One product as the index holds it: its rank, state, name as stored, case-folded texts and hash.
struct ProductSearchIndex::Entry {
    std::int64_t rank = 0;
    std::int64_t productId = 0;
    bool archived = false;
    std::string name;
    std::array<std::string, 3> folded;  // name, barcode, SKU
    std::int64_t hash = 0;
};

// A check of the products' hashes on a worker thread, shared with that thread.
struct ProductSearchIndex::Check {
    std::thread thread;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    bool failed = false;  // set before done
    std::int64_t auditId = 0;
    std::int64_t digest = 0;
    // The products the index had caught up on when the check began.
    std::int64_t syncedBefore = 0;
};

// A build on its worker thread, shared with that thread.
struct ProductSearchIndex::Build {
    std::thread thread;
    std::atomic<bool> cancel{false};
    std::atomic<int> percent{0};
    std::atomic<bool> running{false};
    std::mutex mutex;
    bool failed = false;
};

ProductSearchIndex::ProductSearchIndex(DatabaseService& database) : database_(database) {
    // A restore replaces the file the build reads and empties the folder it writes.
    replacingListener_ = database_.onReplacingFile([this] {
        _stopCheck();
        _stopBuild();
        builds_ = 0;
    });
}

ProductSearchIndex::~ProductSearchIndex() {
    _stopCheck();
    _stopBuild();
    database_.removeReplacingListener(replacingListener_);
}

SqliteConnection& ProductSearchIndex::_db() { return database_.db(); }

std::string ProductSearchIndex::path() const {
    return (std::filesystem::path(database_.cacheDirectory()) / kFileName).string();
}

bool ProductSearchIndex::_attached(SqliteConnection& db) const {
    return sqlite3_db_filename(db.handle(), "product_search") != nullptr;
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

std::string ProductSearchIndex::matchOf(const Search& search) {
    std::vector<std::string> terms;
    for (const std::string& run : search.runs) {
        const std::vector<std::size_t> starts = codePointStarts(run);
        if (starts.size() <= kLongestCountedGram + 1) {
            terms.push_back(phraseOf(run));
            continue;
        }
        for (std::size_t i = 0; i + kLongestCountedGram < starts.size(); ++i) {
            terms.push_back(phraseOf(std::string_view(run).substr(starts[i], starts[i + 3] - starts[i])));
        }
    }
    std::sort(terms.begin(), terms.end());
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    std::string match;
    for (const std::string& term : terms) match += (match.empty() ? "" : " AND ") + term;
    return match;
}

bool ProductSearchIndex::proposesOnlyMatches(const Search& search) {
    return search.runs.size() == 1 && search.anyCharacters == 0 &&
           codePoints(search.runs.front()) <= kLongestCountedGram;
}

bool ProductSearchIndex::ensureCurrent() {
    SqliteConnection& db = _db();
    if (db.handle() == unusable_) return false;
    // A reader's connection writes nothing, not even the index's catching up.
    if (sqlite3_db_readonly(db.handle(), "main") == 1) return false;
    try {
        if (_attached(db)) {
            if (db.handle() == broken_) {
                if (!db.autocommit()) return false;
                drop();
                return false;
            }
            if (_catchUp(db) && _checked(db)) return true;
            drop();
            return false;
        }
        return _open(db);
    } catch (const SqliteError& error) {
        switch (error.primaryCode()) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return false;  // another connection is writing it: this once, without it
            default:
                drop();
                return false;
        }
    } catch (const std::exception&) {  // the cache folder cannot be made or written
        drop();
        return false;
    }
}

bool ProductSearchIndex::_open(SqliteConnection& db) {
    // ATTACH is refused inside a transaction; the caller then searches without the index.
    if (!db.autocommit()) return false;
    if (!sqlite3_compileoption_used("ENABLE_FTS5")) {
        unusable_ = db.handle();
        return false;
    }
    _watch(db);
    if (build_) {
        std::lock_guard<std::mutex> lock(build_->mutex);
        if (build_->running.load()) return false;
        if (build_->failed) return false;
    }
    _stopBuild();  // a finished one: joined
    const std::string file = path();
    if (!std::filesystem::exists(file)) {
        _startBuild();
        return false;
    }
    db.execute("ATTACH DATABASE ? AS product_search", {file});
    broken_ = nullptr;
    db.exec("PRAGMA product_search.journal_mode = WAL; PRAGMA product_search.synchronous = NORMAL;");
    if (!_matchesDatabase(db)) {
        _detach(db);
        _removeFile();
        _startBuild();
        return false;
    }
    builds_ = 0;
    return true;
}

void ProductSearchIndex::_watch(SqliteConnection& db) {
    db.exec(
        "CREATE TEMP TABLE IF NOT EXISTS product_search_pending (pid INTEGER PRIMARY KEY);"
        "CREATE TEMP TRIGGER IF NOT EXISTS product_search_insert AFTER INSERT ON main.products BEGIN "
        "INSERT OR IGNORE INTO product_search_pending (pid) VALUES (new.id); END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS product_search_update AFTER UPDATE OF id, name, barcode, sku, archived "
        "ON main.products BEGIN INSERT OR IGNORE INTO product_search_pending (pid) VALUES (old.id); "
        "INSERT OR IGNORE INTO product_search_pending (pid) VALUES (new.id); END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS product_search_delete AFTER DELETE ON main.products BEGIN "
        "INSERT OR IGNORE INTO product_search_pending (pid) VALUES (old.id); END;");
}

bool ProductSearchIndex::_matchesDatabase(SqliteConnection& db) {
    if (db.scalar("SELECT 1 FROM product_search.sqlite_schema WHERE name = 'meta'").isNull()) return false;
    std::unordered_map<std::string, SqlValue> meta;
    for (const SqlRow& row : db.query("SELECT key, value FROM product_search.meta")) {
        meta[row["key"].text()] = row["value"];
    }
    const auto text = [&](const char* key) { return meta.count(key) ? meta[key].text() : std::string(); };
    if (text("format") != kFormat || text("collator") != collatorVersion() ||
        text("schema") != db.scalar("PRAGMA main.user_version").text() || text("database") != database_.path()) {
        return false;
    }
    // An index newer than the database is another database's.
    if (meta["audit_id"].toInt().value_or(0) > db.scalar("SELECT MAX(id) FROM main.audit_log").toInt().value_or(0)) {
        return false;
    }
    if (!_catchUp(db)) return false;
    // Whatever changed without an audit row shows in the products' hashes, summed off this thread.
    checks_ = 0;
    _startCheck();
    return true;
}

void ProductSearchIndex::_startCheck() {
    _stopCheck();
    if (checks_ >= kMostChecks) return;
    ++checks_;
    std::shared_ptr<Check> check = std::make_shared<Check>();
    check->syncedBefore = synced_;
    std::shared_ptr<DatabaseService> reader = database_.openReader();
    check->thread = std::thread([check, reader] {
        try {
            SqliteConnection& db = reader->db();
            db.exec("BEGIN");
            check->auditId = db.scalar("SELECT COALESCE(MAX(id), 0) FROM main.audit_log").integer();
            check->digest = productsDigest(db, check->cancel);
            db.exec("COMMIT");
        } catch (...) {
            check->failed = true;
        }
        check->done = true;
    });
    check_ = std::move(check);
}

void ProductSearchIndex::_stopCheck() {
    if (!check_) return;
    check_->cancel = true;
    if (check_->thread.joinable()) check_->thread.join();
    check_.reset();
}

bool ProductSearchIndex::_checked(SqliteConnection& db) {
    if (!check_ || !check_->done.load()) return true;
    if (check_->thread.joinable()) check_->thread.join();
    const std::shared_ptr<Check> check = std::move(check_);
    if (check->failed) return true;
    // Comparable only when the index has taken in nothing since the check began.
    const std::int64_t seen =
        db.scalar("SELECT value FROM product_search.meta WHERE key = 'audit_id'").toInt().value_or(0);
    if (synced_ != check->syncedBefore || seen != check->auditId) {
        _startCheck();
        return true;
    }
    return db.scalar("SELECT value FROM product_search.meta WHERE key = 'digest'").toInt() == check->digest;
}

void ProductSearchIndex::waitForCheck() {
    if (check_ && check_->thread.joinable()) check_->thread.join();
}

void ProductSearchIndex::_startBuild() {
    if (builds_ >= kMostBuilds) return;
    ++builds_;
    _stopBuild();
    const std::string file = path();
    std::shared_ptr<Build> build = std::make_shared<Build>();
    std::shared_ptr<DatabaseService> reader = database_.openReader();
    build->running = true;
    build->thread = std::thread([build, reader, file, databasePath = database_.path()] {
        const std::string building = file + kBuildingSuffix;
        bool done = false;
        try {
            buildFile(reader->db(), building, databasePath, build->cancel, build->percent);
            std::error_code ignored;
            for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(file + suffix, ignored);
            std::filesystem::rename(building, file);
            done = true;
        } catch (...) {  // cancelled, or the cache cannot be written: the listing reads the table
        }
        if (!done) {
            std::error_code ignored;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
                std::filesystem::remove(building + suffix, ignored);
            }
        }
        std::lock_guard<std::mutex> lock(build->mutex);
        build->failed = !done && !build->cancel.load();
        build->running = false;
    });
    const std::lock_guard<std::mutex> lock(buildMutex_);
    build_ = std::move(build);
}

void ProductSearchIndex::_stopBuild() {
    if (!build_) return;
    build_->cancel = true;
    if (build_->thread.joinable()) build_->thread.join();
    const std::lock_guard<std::mutex> lock(buildMutex_);
    build_.reset();
}

void ProductSearchIndex::waitForBuild() {
    if (build_ && build_->thread.joinable()) build_->thread.join();
}

std::optional<int> ProductSearchIndex::buildProgress() const {
    std::shared_ptr<Build> build;
    {
        const std::lock_guard<std::mutex> lock(buildMutex_);
        build = build_;
    }
    if (!build || !build->running.load()) return std::nullopt;
    return build->percent.load();
}

void ProductSearchIndex::_detach(SqliteConnection& db) {
    _stopCheck();
    if (_attached(db)) db.execute("DETACH DATABASE product_search");
    if (broken_ == db.handle()) broken_ = nullptr;
}

void ProductSearchIndex::_removeFile() {
    const std::string file = path();
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix, ignored);
}

void ProductSearchIndex::drop() {
    try {
        SqliteConnection& db = _db();
        if (_attached(db)) {
            // DETACH is refused inside a transaction: the file is left alone until it ends.
            if (!db.autocommit()) {
                broken_ = db.handle();
                return;
            }
            _detach(db);
        }
        _removeFile();
        _startBuild();
    } catch (const std::exception&) {  // the cache folder cannot be written: no index then
    }
}

void ProductSearchIndex::rebuild() {
    SqliteConnection& db = _db();
    if (!db.autocommit()) throw std::logic_error("ProductSearchIndex::rebuild inside a transaction");
    _stopBuild();
    _detach(db);
    _removeFile();
    const std::string file = path();
    const std::atomic<bool> cancel{false};
    std::atomic<int> percent{0};
    buildFile(db, file + kBuildingSuffix, database_.path(), cancel, percent);
    std::filesystem::rename(file + kBuildingSuffix, file);
    builds_ = 0;
    _open(db);
}

void ProductSearchIndex::_addToDigest(SqliteConnection& db, std::int64_t hash) {
    // Wrapping in C++: SQLite would turn an overflowing sum into a real.
    const std::int64_t digest =
        db.scalar("SELECT value FROM product_search.meta WHERE key = 'digest'").toInt().value_or(0);
    db.execute("UPDATE product_search.meta SET value = ? WHERE key = 'digest'", {wrappingSum(digest, hash)});
}

void ProductSearchIndex::_markSeen(SqliteConnection& db) {
    db.execute(
        "UPDATE product_search.meta SET value = (SELECT COALESCE(MAX(id), 0) FROM main.audit_log) "
        "WHERE key = 'audit_id'");
}

bool ProductSearchIndex::_catchUp(SqliteConnection& db) {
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
    if (changed.empty() && last.toInt().value_or(0) == seen.toInt().value_or(0)) return true;
    for (const SqlRow& row :
         db.query("SELECT DISTINCT entity_id FROM main.audit_log WHERE id > ? AND entity = 'product' "
                  "AND entity_id IS NOT NULL",
                  {seen})) {
        changed.push_back(row["entity_id"].integer());
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    if (changed.size() > kMostChangesCaughtUp && db.autocommit()) return false;

    synced_ += static_cast<std::int64_t>(changed.size());
    IndexSavepoint savepoint(db);
    // All out first, so that every entry a new place is looked for among is in order.
    for (const std::int64_t productId : changed) _remove(db, productId);
    CachedStatement rows = db.cached(std::string(kProductRows) + " WHERE id = ?");
    for (const std::int64_t productId : changed) {
        rows->bindAll({productId});
        if (rows->step()) {
            Entry entry;
            entry.productId = productId;
            entry.archived = rows->column(1).integer() != 0;
            entry.name = rows->column(2).text();
            for (std::size_t i = 0; i < 3; ++i) entry.folded[i] = rows->column(static_cast<int>(i) + 5).text();
            entry.hash =
                productHash(productId, entry.archived, entry.name, rows->column(3).text(), rows->column(4).text());
            rows->reset();
            _place(db, entry);
        } else {
            rows->reset();
        }
    }
    db.exec("DELETE FROM temp.product_search_pending");
    _markSeen(db);
    savepoint.release();
    return true;
}

void ProductSearchIndex::_remove(SqliteConnection& db, std::int64_t productId) {
    const std::optional<SqlRow> held = db.queryOne(
        "SELECT e.rank, e.hash, g.name, g.barcode, g.sku FROM product_search.entries e "
        "JOIN product_search.grams g ON g.rowid = e.rank WHERE e.pid = ?",
        {productId});
    if (!held) return;
    Entry entry;
    entry.rank = (*held)["rank"].integer();
    entry.productId = productId;
    entry.archived = stateOf(entry.rank);
    entry.folded = {(*held)["name"].text(), (*held)["barcode"].text(), (*held)["sku"].text()};
    entry.hash = (*held)["hash"].integer();
    db.execute("DELETE FROM product_search.grams WHERE rowid = ?", {entry.rank});
    db.execute("DELETE FROM product_search.entries WHERE rank = ?", {entry.rank});
    _addToDigest(db, -entry.hash);
    _count(db, entry, -1);
}

void ProductSearchIndex::_place(SqliteConnection& db, Entry& entry) {
    // The neighbours' ranks, found by halving the state's ranks: each entry met is compared with
    // the product by the products' own names.
    const std::int64_t base = baseOf(entry.archived);
    std::int64_t low = base;
    std::int64_t high = base + kStateSpan;
    CachedStatement above =
        db.cached("SELECT rank, pid FROM product_search.entries WHERE rank >= ?1 AND rank < ?2 ORDER BY rank LIMIT 1");
    CachedStatement below = db.cached(
        "SELECT rank, pid FROM product_search.entries WHERE rank > ?1 AND rank < ?2 ORDER BY rank DESC LIMIT 1");
    CachedStatement before = db.cached(
        "SELECT ?1 < name COLLATE RUNOCASE OR (?1 = name COLLATE RUNOCASE AND ?2 < id) FROM main.products "
        "WHERE id = ?3");
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        above->bindAll({middle, high});
        std::optional<std::pair<std::int64_t, std::int64_t>> met;
        if (above->step()) met.emplace(above->column(0).integer(), above->column(1).integer());
        above->reset();
        if (!met) {
            below->bindAll({low, middle});
            if (below->step()) met.emplace(below->column(0).integer(), below->column(1).integer());
            below->reset();
        }
        if (!met) break;  // nothing between the two
        before->bindAll({entry.name, entry.productId, met->second});
        const bool sortsBefore = before->step() && before->column(0).integer() != 0;
        before->reset();
        (sortsBefore ? high : low) = met->first;
    }
    if (high == base + kStateSpan && high - low > kSpacing) {
        entry.rank = low + kSpacing;  // at the end: the usual spacing
    } else if (high - low >= 2) {
        entry.rank = low + (high - low) / 2;
    } else {
        _relabel(db, entry, low, high);
    }
    db.execute("INSERT INTO product_search.entries (rank, pid, hash) VALUES (?, ?, ?)",
               {entry.rank, entry.productId, entry.hash});
    db.execute(kInsertText, {entry.rank, entry.folded[0], entry.folded[1], entry.folded[2]});
    _addToDigest(db, entry.hash);
    _count(db, entry, 1);
}

void ProductSearchIndex::_relabel(SqliteConnection& db, Entry& entry, std::int64_t lowRank, std::int64_t highRank) {
    // No room left between the neighbours (lowRank and highRank): the entries around the new one
    // are spread evenly over a window wide enough to give each of them room again.
    const std::int64_t base = baseOf(entry.archived);
    const auto ranks = [&](const char* sql, std::int64_t from, std::int64_t count) {
        std::vector<std::int64_t> found;
        for (const SqlRow& row : db.query(sql, {from, base, base + kStateSpan, count})) {
            found.push_back(row["rank"].integer());
        }
        return found;
    };
    std::vector<std::int64_t> before;
    std::vector<std::int64_t> after;
    std::int64_t low = base;
    std::int64_t high = base + kStateSpan;
    for (std::size_t size = 8;; size *= 2) {
        // One more on each side than the window holds: the ranks that bound it stay where they are.
        const auto count = static_cast<std::int64_t>(size) + 1;
        before = ranks(
            "SELECT rank FROM product_search.entries WHERE rank <= ?1 AND rank > ?2 "
            "ORDER BY rank DESC LIMIT ?4",
            lowRank, count);
        after = ranks("SELECT rank FROM product_search.entries WHERE rank >= ?1 AND rank < ?3 ORDER BY rank LIMIT ?4",
                      highRank, count);
        low = before.size() > size ? before[size] : base;
        high = after.size() > size ? after[size] : base + kStateSpan;
        before.resize(std::min(before.size(), size));
        after.resize(std::min(after.size(), size));
        const auto slots = static_cast<std::int64_t>(before.size() + after.size() + 2);
        const bool wholeState = low == base && high == base + kStateSpan;
        if ((high - low) / slots >= kRelabelGap || wholeState) break;
    }
    std::vector<std::int64_t> order(before.rbegin(), before.rend());
    const std::size_t slot = order.size();
    order.push_back(0);  // the new entry's place
    order.insert(order.end(), after.begin(), after.end());
    // No wider than a build's spacing, so that a window reaching the end of the state keeps the
    // postings' gaps small.
    const std::int64_t step = std::min(kSpacing, (high - low) / static_cast<std::int64_t>(order.size() + 1));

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
    std::unordered_set<std::string_view> grams;
    gramsOf(entry.folded, grams);
    for (const std::string_view gram : grams) {
        db.execute(kCountGram, {std::string(gram), entry.archived ? 1 : 0, delta});
    }
    db.execute(kCountLongest, {entry.archived ? 1 : 0, longestOf(entry.folded), delta});
}

void ProductSearchIndex::recheck(std::int64_t productId) {
    SqliteConnection& db = _db();
    if (!_attached(db)) return;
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
    // What the full-text lookup does not settle (several runs, "_" between them, runs longer than
    // its pieces) is checked by LIKE on the folded texts the index holds.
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

    const bool exact = proposesOnlyMatches(search);
    const std::string where =
        " FROM product_search.grams WHERE grams MATCH ?6 AND rowid > ?1 AND rowid < ?2" + (exact ? "" : like);
    const std::string match = matchOf(search);
    collect("SELECT e.pid FROM product_search.entries e WHERE e.rank IN (SELECT rowid" + where +
                " ORDER BY rowid LIMIT ?3 OFFSET ?4) ORDER BY e.rank",
            {low, high, limit, offset, search.pattern, match});
    if (withTotal) {
        if (exact) {
            hits.total = countOf(search.runs.front());
        } else {
            hits.total = db.scalar("SELECT count(*)" + where, {low, high, {}, {}, search.pattern, match}).integer();
        }
    }
    return hits;
}

}  // namespace kavro
