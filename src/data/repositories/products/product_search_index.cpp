#include "data/repositories/products/product_search_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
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
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/text/trim.h"
#include "data/db/log_restart_gate.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace {

constexpr const char* kFileName = "product-search.db";
// Where a build writes, so the file of that name is always a finished one.
constexpr const char* kBuildingSuffix = ".building";
// Raised whenever the file's tables or their meaning change, so an older file is rebuilt.
constexpr const char* kFormat = "5";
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
// How long after a catch-up the changes this program tells of wait before the next one, unless a
// listing waits for them.
constexpr std::chrono::milliseconds kChangesGathered{50};
// The full-text table's in-memory part while a build writes it: larger means fewer segments to
// merge, and memory the whole process holds while a shop's first listing waits.
constexpr std::int64_t kBuildTextBuffer = std::int64_t{8} << 20;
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

// The greatest version the products' changes have reached (0 before the first change).
const char* const kProductsVersion = "SELECT COALESCE(MAX(version), 0) FROM main.product_changes";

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
// into the file `target` through a connection of its own, marked as build `build`. Checks
// `cancel` as it goes.
void buildFile(SqliteConnection& source, const std::string& target, const std::string& databasePath, std::int64_t build,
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
    // A larger in-memory part than the default 1 MB, so a build writes fewer segments to merge.
    index.execute("INSERT INTO main.grams (grams, rank) VALUES ('hashsize', ?)", {kBuildTextBuffer});
    index.exec("BEGIN");

    const bool ownTransaction = source.autocommit();
    if (ownTransaction) source.exec("BEGIN");
    try {
        // Read in the same snapshot as the rows: the version they are.
        const std::int64_t version = source.scalar(kProductsVersion).integer();
        const std::int64_t products = source.scalar("SELECT COUNT(*) FROM main.products").integer();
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
        rows = SqliteStatement(source.prepare("SELECT 1"));  // the sort's memory goes with the statement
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
            "('database', ?), ('version', ?), ('build', ?), ('digest', ?)",
            {kFormat, collatorVersion(), schema, databasePath, version, build, digest});
        index.exec("COMMIT");
        // One segment per gram: smaller, and each lookup reads one list.
        index.exec("INSERT INTO main.grams (grams) VALUES ('optimize')");
    } catch (...) {
        if (ownTransaction && !source.autocommit()) source.exec("ROLLBACK");
        throw;
    }
}

// Gives the heap's freed pages back to the system: a build's or a check's buffers, which the
// allocator would otherwise keep for a process that has no further use for them.
void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// A file name as an SQLite URI, so that it can be attached read-only.
std::string readOnlyUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* const digits = "0123456789ABCDEF";
            uri += '%';
            uri += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += digits[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?mode=ro";
}

// A build's mark: another build of the same file gets another one.
std::int64_t newBuildId() {
    std::random_device device;
    std::int64_t id = 0;
    while (id == 0) id = (static_cast<std::int64_t>(device()) << 31) ^ static_cast<std::int64_t>(device());
    return id < 0 ? -id : id;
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

// A check of the products' hashes on a thread of its own, shared with that thread.
struct ProductSearchIndex::Check {
    std::thread thread;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    bool failed = false;  // set before done
    std::int64_t version = 0;
    std::int64_t digest = 0;
};

// ---- one index per database file ----

std::shared_ptr<ProductSearchIndex> ProductSearchIndex::of(DatabaseService& database) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<ProductSearchIndex>> indexes;
    std::shared_ptr<ProductSearchIndex> index;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(indexes, [](const auto& held) { return held.second.expired(); });
        std::weak_ptr<ProductSearchIndex>& slot = indexes[database.path()];
        index = slot.lock();
        if (!index) {
            index.reset(new ProductSearchIndex(database.directory(), database.path()));
            slot = index;
        }
    }
    // Only the program's own service restores; a reader's connection is read-only.
    if (sqlite3_db_readonly(database.db().handle(), "main") == 0) index->_follow(database);
    return index;
}

ProductSearchIndex::ProductSearchIndex(const std::string& directory, const std::string& databasePath)
    : directory_(directory), databasePath_(databasePath), worker_([this] { _run(); }) {}

ProductSearchIndex::~ProductSearchIndex() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        cancel_ = true;
    }
    work_.notify_all();
    progress_.notify_all();
    if (worker_.joinable()) worker_.join();
    _stopCheck();
    DatabaseService* owner = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        owner = owner_;
        owner_ = nullptr;
    }
    if (owner != nullptr) owner->removeReplacingListener(replacingListener_);
}

void ProductSearchIndex::_follow(DatabaseService& owner) {
    DatabaseService* previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (owner_ == &owner) {
            ++followers_;
            return;
        }
        previous = owner_;
    }
    if (previous != nullptr) previous->removeReplacingListener(replacingListener_);
    // A restore replaces the file the worker reads and empties the folder it writes.
    const int listener = owner.onReplacingFile([this] { _pause(); });
    const std::lock_guard<std::mutex> lock(mutex_);
    owner_ = &owner;
    followers_ = 1;
    replacingListener_ = listener;
}

void ProductSearchIndex::release(DatabaseService& owner) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (owner_ != &owner || --followers_ > 0) return;
        owner_ = nullptr;
    }
    owner.removeReplacingListener(replacingListener_);
}

std::string ProductSearchIndex::path() const {
    return (std::filesystem::path(directory_) / "cache" / kFileName).string();
}

// ---- callers ----

bool ProductSearchIndex::attach(SqliteConnection& db) {
    if (!sqlite3_compileoption_used("ENABLE_FTS5")) return false;
    if (sqlite3_db_filename(db.handle(), "product_search") != nullptr) return true;
    if (published_.load() == 0) {
        bool ask = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The restore that paused the worker has replaced the file: the new one gets its own.
            if (state_ == State::paused && (owner_ == nullptr || owner_->replacedFile() != pausedAt_)) {
                state_ = State::idle;
                builds_ = 0;
            }
            ask = state_ == State::idle && !asked_;
            if (ask) {
                asked_ = true;
                // Without a file the worker builds one: the build is under way from now on.
                buildAsked_ = !std::filesystem::exists(path());
            }
        }
        if (ask) work_.notify_all();
        return false;
    }
    // ATTACH is refused inside a transaction; the caller then lists without the index.
    if (!db.autocommit()) return false;
    try {
        // Read-only whatever the connection may write: only the worker writes the index.
        db.execute("ATTACH DATABASE ? AS product_search", {readOnlyUri(path())});
    } catch (const SqliteError& error) {
        // Stopped from outside: the listing stops too, rather than read the whole table.
        if (error.primaryCode() == SQLITE_INTERRUPT) throw;
        return false;  // replaced or removed meanwhile: the next listing tries again
    }
    return true;
}

ProductSearchIndex::Step ProductSearchIndex::stepOf(SqliteConnection& db, std::int64_t& productsVersion) {
    // Every listing asks this first: both read by position on statements kept prepared.
    static const std::string heldSql =
        "SELECT (SELECT value FROM product_search.meta WHERE key = 'build'), "
        "(SELECT value FROM product_search.meta WHERE key = 'version')";
    static const std::string productsSql = kProductsVersion;
    std::int64_t build = 0;
    std::int64_t version = -1;
    {
        CachedStatement held = db.cached(heldSql);
        if (held->step()) {
            build = held->column(0).toInt().value_or(0);
            version = held->column(1).toInt().value_or(-1);
        }
    }
    {
        CachedStatement products = db.cached(productsSql);
        productsVersion = products->step() ? products->column(0).toInt().value_or(0) : 0;
    }
    if (build == 0 || build != published_.load()) return Step::elsewhere;
    if (version == productsVersion) return Step::inStep;
    if (version < productsVersion) return Step::behind;
    // Ahead of the products it was built from: not this database's index.
    failed(db);
    return Step::elsewhere;
}

bool ProductSearchIndex::waitFor(std::int64_t productsVersion) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (state_ != State::open) return false;
    if (productsVersion > wanted_) {
        wanted_ = productsVersion;
        work_.notify_all();
    }
    progress_.wait_for(lock, catchUpWait, [&] { return state_ != State::open || version_ >= productsVersion; });
    return state_ == State::open && version_ >= productsVersion;
}

void ProductSearchIndex::detach(SqliteConnection& db) {
    if (!db.autocommit() || sqlite3_db_filename(db.handle(), "product_search") == nullptr) return;
    try {
        db.execute("DETACH DATABASE product_search");
    } catch (const SqliteError&) {  // still read by a statement: detached at the next attempt
    }
}

void ProductSearchIndex::failed(SqliteConnection& db) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::open && published_.load() != 0) {
            dropAsked_ = true;
            published_ = 0;
        }
    }
    work_.notify_all();
    detach(db);
}

void ProductSearchIndex::changed() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State::open) return;
        changed_ = true;
    }
    work_.notify_all();
}

void ProductSearchIndex::rebuild() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        progress_.wait(lock, [&] { return !working_ || stopping_; });
        if (state_ == State::open) {
            dropAsked_ = true;
            published_ = 0;
        } else if (state_ == State::givenUp) {
            state_ = State::idle;
            builds_ = 0;
        }
        asked_ = true;
    }
    work_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    progress_.wait(lock, [&] {
        return stopping_ || state_ == State::givenUp || state_ == State::paused ||
               (state_ == State::open && !working_ && !dropAsked_);
    });
}

void ProductSearchIndex::waitUntilReady(SqliteConnection& db) {
    // A build, the opening of its file, the check of the file against the products and, when that
    // fails, another build.
    for (int round = 0; round < 4; ++round) {
        attach(db);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            progress_.wait(lock, [&] { return stopping_ || (!working_ && !_hasWork() && check_ == nullptr); });
            if (state_ != State::open) return;
        }
        if (!db.autocommit()) return;
        attach(db);
        waitFor(db.scalar(kProductsVersion).integer());
        const std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::open && !working_ && !_hasWork() && check_ == nullptr) return;
    }
}

std::optional<int> ProductSearchIndex::buildProgress() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::building) return percent_.load();
    if (state_ == State::idle && asked_ && buildAsked_) return 0;
    return std::nullopt;
}

// ---- the worker ----

bool ProductSearchIndex::_hasWork() const {
    switch (state_) {
        case State::idle:
            return asked_;
        case State::open:
            return dropAsked_ || (changed_ && std::chrono::steady_clock::now() >= changeDue_) || wanted_ > version_ ||
                   (check_ && check_->done.load());
        case State::paused:
            return connected_;
        case State::opening:
        case State::building:
        case State::givenUp:
            return false;
    }
    return false;
}

void ProductSearchIndex::_run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (!stopping_ && !_hasWork()) {
            if (state_ == State::open && changed_) {
                work_.wait_until(lock, changeDue_);
            } else {
                work_.wait(lock);
            }
        }
        if (stopping_) break;
        working_ = true;
        const State state = state_;
        const bool drop = dropAsked_;
        const bool checkDone = check_ && check_->done.load();
        dropAsked_ = false;
        changed_ = false;
        lock.unlock();
        bool rebuild = false;
        if (state == State::idle) {
            _openOrBuild();
        } else if (state == State::open) {
            try {
                rebuild = drop || (checkDone && !_checked(*db_)) || !_catchUp(*db_);
            } catch (...) {  // the file fails to read
                rebuild = true;
            }
        }
        if (rebuild || state == State::paused) _close();
        if (rebuild) _removeFile();
        lock.lock();
        if (rebuild && state_ == State::open) {
            state_ = ++builds_ >= kMostBuilds ? State::givenUp : State::idle;
            asked_ = state_ == State::idle;
        }
        working_ = false;
        // Through a run of saves one catch-up takes several, each reading the products for a few
        // milliseconds: the database's log needs moments without a reader to start over.
        if (state == State::open) changeDue_ = std::chrono::steady_clock::now() + kChangesGathered;
        progress_.notify_all();
    }
    lock.unlock();
    _close();
}

void ProductSearchIndex::_openOrBuild() {
    int replacedAt = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (owner_ != nullptr) replacedAt = owner_->replacedFile();
        state_ = State::opening;
        asked_ = false;
    }
    // A restore that came meanwhile: what was read may be the replaced file's.
    const auto interrupted = [&] {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stopping_ || state_ == State::paused || (owner_ != nullptr && owner_->replacedFile() != replacedAt);
    };
    const auto settle = [&](State state) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::opening || state_ == State::building) state_ = state;
    };
    const std::string file = path();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!std::filesystem::exists(file)) {
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    if (state_ != State::opening) return;
                    if (builds_ >= kMostBuilds) {
                        state_ = State::givenUp;
                        return;
                    }
                    ++builds_;
                    percent_ = 0;
                    state_ = State::building;
                }
                progress_.notify_all();
                _build(file);
                const std::lock_guard<std::mutex> lock(mutex_);
                if (state_ != State::building) return;  // paused for a restore meanwhile
                state_ = State::opening;
            }
            _connect(file);
            if (_matchesDatabase(*db_) && _catchUp(*db_) && !interrupted()) {
                const std::optional<SqlRow> held = db_->queryOne(
                    "SELECT (SELECT value FROM product_search.meta WHERE key = 'build') AS build, "
                    "(SELECT value FROM product_search.meta WHERE key = 'version') AS version");
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    if (state_ != State::opening) return;
                    version_ = (*held)["version"].integer();
                    // Versions asked for before are another file's.
                    wanted_ = 0;
                    state_ = State::open;
                    published_ = (*held)["build"].integer();
                    checks_ = 0;
                    _startCheck();
                }
                progress_.notify_all();
                return;
            }
        } catch (const Cancelled&) {
            _close();
            settle(State::idle);
            return;
        } catch (...) {  // the cache cannot be written, or the file fails to read
        }
        _close();
        if (interrupted()) {
            settle(State::idle);
            return;
        }
        // Out of date or unreadable: built again.
        _removeFile();
        settle(State::opening);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::opening || state_ == State::building) {
        state_ = ++builds_ >= kMostBuilds ? State::givenUp : State::idle;
    }
}

void ProductSearchIndex::_connect(const std::string& file) {
    db_ = std::make_unique<SqliteConnection>(databasePath_, SqliteConnection::Mode::readWrite);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        connected_ = true;
    }
    db_->yieldsToLogRestarts(LogRestartGate::of(databasePath_));
    db_->exec("PRAGMA busy_timeout = 5000");
    // It reads a few products at a time; what it keeps is the index's pages.
    db_->exec("PRAGMA main.cache_size = -2048");
    db_->execute("ATTACH DATABASE ? AS product_search", {file});
    db_->exec("PRAGMA product_search.journal_mode = WAL; PRAGMA product_search.synchronous = NORMAL;");
}

void ProductSearchIndex::_build(const std::string& file) {
    const std::string building = file + kBuildingSuffix;
    try {
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        {
            const std::unique_ptr<DatabaseService> source = DatabaseService::openReaderAt(directory_, databasePath_);
            buildFile(source->db(), building, databasePath_, newBuildId(), cancel_, percent_);
        }
        std::error_code ignored;
        for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(file + suffix, ignored);
        std::filesystem::rename(building, file);
    } catch (...) {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(building + suffix, ignored);
        giveBackFreedMemory();
        if (cancel_.load()) throw Cancelled{};
        throw;
    }
    giveBackFreedMemory();
}

void ProductSearchIndex::_close() {
    published_ = 0;
    _stopCheck();
    db_.reset();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        connected_ = false;
    }
    progress_.notify_all();
}

void ProductSearchIndex::_removeFile() {
    const std::string file = path();
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix, ignored);
}

void ProductSearchIndex::_pause() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cancel_ = true;
        published_ = 0;
        pausedAt_ = owner_ != nullptr ? owner_->replacedFile() : 0;
        state_ = State::paused;
        asked_ = false;
        dropAsked_ = false;
        work_.notify_all();
        progress_.notify_all();
        // The worker closes its connection to the file before the file is replaced.
        progress_.wait(lock, [&] { return (!working_ && !connected_) || stopping_; });
        cancel_ = false;
    }
    _stopCheck();
}

bool ProductSearchIndex::_matchesDatabase(SqliteConnection& db) {
    if (db.scalar("SELECT 1 FROM product_search.sqlite_schema WHERE name = 'meta'").isNull()) return false;
    std::unordered_map<std::string, SqlValue> meta;
    for (const SqlRow& row : db.query("SELECT key, value FROM product_search.meta")) {
        meta[row["key"].text()] = row["value"];
    }
    const auto text = [&](const char* key) { return meta.count(key) ? meta[key].text() : std::string(); };
    if (text("format") != kFormat || text("collator") != collatorVersion() ||
        text("schema") != db.scalar("PRAGMA main.user_version").text() || text("database") != databasePath_) {
        return false;
    }
    // A version the products never reached is another database's.
    return meta["version"].toInt().value_or(-1) <= db.scalar(kProductsVersion).integer() &&
           meta["build"].toInt().value_or(0) != 0;
}

void ProductSearchIndex::_startCheck() {
    if (checks_ >= kMostChecks) return;
    ++checks_;
    std::shared_ptr<Check> check = std::make_shared<Check>();
    check->thread = std::thread([this, check, directory = directory_, path = databasePath_] {
        try {
            const std::unique_ptr<DatabaseService> reader = DatabaseService::openReaderAt(directory, path);
            SqliteConnection& db = reader->db();
            db.exec("BEGIN");
            check->version = db.scalar(kProductsVersion).integer();
            check->digest = productsDigest(db, check->cancel);
            db.exec("COMMIT");
        } catch (...) {
            check->failed = true;
        }
        giveBackFreedMemory();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            check->done = true;
        }
        work_.notify_all();
    });
    check_ = std::move(check);
}

void ProductSearchIndex::_stopCheck() {
    std::shared_ptr<Check> check;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        check = std::move(check_);
    }
    if (!check) return;
    check->cancel = true;
    if (check->thread.joinable()) check->thread.join();
    progress_.notify_all();
}

bool ProductSearchIndex::_checked(SqliteConnection& db) {
    std::shared_ptr<Check> check;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        check = std::move(check_);
    }
    if (!check) return true;
    if (check->thread.joinable()) check->thread.join();
    if (check->failed) return true;
    const std::optional<SqlRow> held = db.queryOne(
        "SELECT (SELECT value FROM product_search.meta WHERE key = 'version') AS version, "
        "(SELECT value FROM product_search.meta WHERE key = 'digest') AS digest");
    // Comparable only at the same version; otherwise it is made again.
    if ((*held)["version"].toInt() != check->version) {
        const std::lock_guard<std::mutex> lock(mutex_);
        _startCheck();
        return true;
    }
    if ((*held)["digest"].toInt() != check->digest) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    builds_ = 0;
    return true;
}

void ProductSearchIndex::_addToDigest(SqliteConnection& db, std::int64_t hash) {
    // Wrapping in C++: SQLite would turn an overflowing sum into a real.
    const std::int64_t digest =
        db.scalar("SELECT value FROM product_search.meta WHERE key = 'digest'").toInt().value_or(0);
    db.execute("UPDATE product_search.meta SET value = ? WHERE key = 'digest'", {wrappingSum(digest, hash)});
}

bool ProductSearchIndex::_catchUp(SqliteConnection& db) {
    // The index is read first, so that the products' snapshot is never the older one.
    db.beforeSnapshot();
    db.exec("BEGIN");
    try {
        const std::int64_t seen =
            db.scalar("SELECT value FROM product_search.meta WHERE key = 'version'").toInt().value_or(0);
        const std::int64_t last = db.scalar(kProductsVersion).integer();
        if (last < seen) {
            db.exec("ROLLBACK");
            return false;
        }
        if (last > seen) {
            // Along the version index, the few changed since; ordered by product here, since an
            // ORDER BY product_id would have SQLite walk the whole table in its key order instead.
            std::vector<std::int64_t> changed;
            for (const SqlRow& row :
                 db.query("SELECT product_id FROM main.product_changes WHERE version > ?", {seen})) {
                changed.push_back(row["product_id"].integer());
            }
            std::sort(changed.begin(), changed.end());
            if (changed.size() > kMostChangesCaughtUp) {
                db.exec("ROLLBACK");
                return false;
            }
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
                    for (std::size_t i = 0; i < 3; ++i) {
                        entry.folded[i] = rows->column(static_cast<int>(i) + 5).text();
                    }
                    entry.hash = productHash(productId, entry.archived, entry.name, rows->column(3).text(),
                                             rows->column(4).text());
                    rows->reset();
                    _place(db, entry);
                } else {
                    rows->reset();
                }
            }
            db.execute("UPDATE product_search.meta SET value = ? WHERE key = 'version'", {last});
        }
        db.exec("COMMIT");
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            version_ = last;
        }
        progress_.notify_all();
        return true;
    } catch (...) {
        if (!db.autocommit()) db.exec("ROLLBACK");
        throw;
    }
}

ProductSearchIndex::Search ProductSearchIndex::searchFor(SqliteConnection& db, const std::string& text) {
    Search search;
    search.pattern = "%" + text + "%";
    if (text.empty()) return search;  // nothing to fold: no runs, no "_"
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

ProductSearchIndex::Found ProductSearchIndex::find(SqliteConnection& db, bool archived, const Search& search,
                                                   std::int64_t offset, std::int64_t limit, bool withTotal,
                                                   const Rows& rows) {
    const std::int64_t low = baseOf(archived);
    const std::int64_t high = low + kStateSpan;
    const int state = archived ? 1 : 0;
    const auto countOf = [&](const std::string& gram) {
        return db
            .scalar("SELECT products FROM product_search.gram_counts WHERE gram = ? AND archived = ?", {gram, state})
            .toInt()
            .value_or(0);
    };
    // What the full-text lookup does not settle (several runs, "_" between them, runs longer than
    // its pieces) is checked by LIKE on the folded texts the index holds.
    const std::string like = " AND (ulike_folded(?5, name) OR ulike_folded(?5, barcode) OR ulike_folded(?5, sku))";
    std::vector<SqlValue> params{low, high, limit, offset, search.pattern, SqlValue(), state};

    // The page's entries, and the listing's total where it is known before them.
    std::string entries;
    std::optional<std::int64_t> total;
    if (search.runs.empty() && search.anyCharacters == 0) {
        entries = "e.rank > ?1 AND e.rank < ?2 ORDER BY e.rank LIMIT ?3 OFFSET ?4";
        total = countOf("");
    } else if (search.runs.empty()) {
        // Only "_" wildcards: nothing to look up, every text is tested.
        const std::string where = " FROM product_search.grams WHERE rowid > ?1 AND rowid < ?2" + like;
        entries = "e.rank IN (SELECT rowid" + where + " ORDER BY rowid LIMIT ?3 OFFSET ?4) ORDER BY e.rank";
        if (withTotal && search.anyCharacters <= kLongestCountedText) {
            // Such a pattern matches exactly the products with a text of at least that many characters.
            total = db.scalar(
                          "SELECT COALESCE(SUM(products), 0) FROM product_search.longest_counts "
                          "WHERE archived = ? AND longest >= ?",
                          {state, static_cast<std::int64_t>(search.anyCharacters)})
                        .integer();
        } else if (withTotal) {
            total = db.scalar("SELECT count(*)" + where, {low, high, {}, {}, search.pattern}).integer();
        }
    } else {
        const bool exact = proposesOnlyMatches(search);
        const std::string where =
            " FROM product_search.grams WHERE grams MATCH ?6 AND rowid > ?1 AND rowid < ?2" + (exact ? "" : like);
        params[5] = matchOf(search);
        entries = "e.rank IN (SELECT rowid" + where + " ORDER BY rowid LIMIT ?3 OFFSET ?4) ORDER BY e.rank";
        if (exact) {
            total = countOf(search.runs.front());
        } else if (withTotal) {
            total = db.scalar("SELECT count(*)" + where, {low, high, {}, {}, search.pattern, params[5]}).integer();
        }
    }
    Found found;
    if (withTotal) found.total = total.value_or(0);
    if (total && rows.expect) {
        const std::int64_t left = std::max<std::int64_t>(0, *total - offset);
        rows.expect(limit < 0 ? left : std::min(limit, left));
    }

    // One statement for the page: an entry's product is a look-up by id, and a left join keeps
    // every entry, so that one whose product is missing, of the other archive state or not matching
    // the search shows (its last column is 1) instead of leaving a gap. In step with the products,
    // no entry does; a file whose postings were damaged yet still read is caught so and built again.
    const bool searched = !(search.runs.empty() && search.anyCharacters == 0);
    CachedStatement page = db.cached(
        "SELECT " + rows.columns +
        ", p.id IS NULL FROM product_search.entries e LEFT JOIN main.products p ON p.id = e.pid AND p.archived = ?7" +
        (searched ? std::string(" AND (ulike(?5, p.name) OR ulike(?5, COALESCE(p.barcode, '')) OR "
                                "ulike(?5, COALESCE(p.sku, '')))")
                  : std::string()) +
        " WHERE " + entries);
    // The statement need not read every parameter, and a value bound to none is refused.
    const auto bound = std::min(params.size(), static_cast<std::size_t>(page->parameterCount()));
    for (std::size_t i = 0; i < bound; ++i) page->bind(static_cast<int>(i) + 1, params[i]);
    const int missing = page->columnCount() - 1;
    while (page->step()) {
        if (page->column(missing).integer() != 0) {
            found.complete = false;
            break;
        }
        rows.read(*page);
    }
    return found;
}

}  // namespace kavro
