#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kavro {

class DatabaseService;
class SqliteConnection;

// The catalogue's search index, so that the first page of a listing and its count never need
// every product read, folded or sorted. It lives in its own SQLite file in the data folder's
// cache (the database keeps exactly its schema), attached to the connection as "product_search":
// - entries: each product's place in the listing order (name in RUNOCASE order, then id) as a
//   sparse integer rank, active products below archived ones, with a hash of what the listing
//   shows of it;
// - grams: a full-text table (tokenizer "grams", no positions) of the case-folded name, barcode
//   and SKU whose rowid is the rank, so matches come out in listing order and a page stops at
//   its last row;
// - gram_counts: per archive state, how many products hold each one-, two- and three-character
//   substring (and "" for all of them), the count of the short searches typed most;
// - longest_counts: per archive state, how many products have a longest text of each length,
//   the count of a search of "_" wildcards alone.
// The index only proposes products: callers check every one against the database with their
// own LIKE test, so a stale entry can hide a product for a moment but never show a wrong one.
//
// The index is a cache and never in the way: it is built on a worker thread with connections of
// its own (the database read-only), and until it is ready, or whenever it cannot be read, the
// caller answers from the products table. A file that fails to read is dropped and built again.
//
// Staying in step: temporary triggers note every product this connection changes, and every
// product change the program makes anywhere leaves an audit row, which the index replays from
// the last one it has seen; products added by other means are found as the ids above its highest
// one. When it is opened it must also have been built for this database file, layout, ICU
// collation and schema version, and, checked on a worker thread once it is open, the sum of its
// products' hashes must be the one the products table gives: changes that left no audit row
// (another program, an older copy of the cache, a file from another shop) have it rebuilt.
class ProductSearchIndex {
public:
    // A contains-search as the index takes it.
    struct Search {
        std::string pattern;            // "%" + text + "%": the LIKE pattern callers test rows with
        std::vector<std::string> runs;  // the case-folded pattern's text between its wildcards
        std::size_t anyCharacters = 0;  // how many "_" the pattern holds
    };
    // A page of the listing, in its order, and the number of products the whole listing holds.
    struct Hits {
        std::vector<std::int64_t> ids;
        std::int64_t total = 0;
    };

    explicit ProductSearchIndex(DatabaseService& database);
    // Stops a build under way.
    ~ProductSearchIndex();
    ProductSearchIndex(const ProductSearchIndex&) = delete;
    ProductSearchIndex& operator=(const ProductSearchIndex&) = delete;

    // The search for a text as typed (trimmed by the caller); "%" and "_" in it stay wildcards.
    static Search searchFor(SqliteConnection& db, const std::string& text);
    // The full-text query that proposes the products a search may match, and whether every one
    // it proposes matches (one run of at most three characters and no "_").
    static std::string matchOf(const Search& search);
    static bool proposesOnlyMatches(const Search& search);

    // True when the index can serve this call, brought in step with the products. False while it
    // is being built (started here when missing, out of date or unreadable), on a read-only
    // connection, inside a transaction before the file is opened, when the cache folder cannot
    // be written, or when this SQLite has no full-text search.
    bool ensureCurrent();
    // The page from offset (limit < 0: to the end), with the listing's total when asked.
    // Call after ensureCurrent returned true.
    Hits find(bool archived, const Search& search, std::int64_t offset, std::int64_t limit, bool withTotal);
    // Has the product looked at again at the next use, for a candidate that proved out of step.
    void recheck(std::int64_t productId);
    // After a failure to read it: stops using the file and builds it again in the background.
    void drop();
    // Discards the index file and builds it again on this thread; not inside a transaction.
    void rebuild();
    // Waits for a build under way to end (tests, benchmarks).
    void waitForBuild();
    // Waits for the check of an opened file against the products to end; its outcome is taken
    // at the next ensureCurrent (tests, benchmarks).
    void waitForCheck();
    // How far a build under way has got, in percent; none when no build runs. Thread-safe.
    std::optional<int> buildProgress() const;

    // The index file's path.
    std::string path() const;

private:
    struct Entry;
    struct Build;
    struct Check;

    SqliteConnection& _db();
    bool _attached(SqliteConnection& db) const;
    bool _open(SqliteConnection& db);
    void _watch(SqliteConnection& db);
    bool _matchesDatabase(SqliteConnection& db);
    bool _catchUp(SqliteConnection& db);
    void _startCheck();
    void _stopCheck();
    bool _checked(SqliteConnection& db);
    void _startBuild();
    void _stopBuild();
    void _detach(SqliteConnection& db);
    void _removeFile();
    void _remove(SqliteConnection& db, std::int64_t productId);
    void _place(SqliteConnection& db, Entry& entry);
    void _relabel(SqliteConnection& db, Entry& entry, std::int64_t low, std::int64_t high);
    void _count(SqliteConnection& db, const Entry& entry, std::int64_t delta);
    void _addToDigest(SqliteConnection& db, std::int64_t hash);
    void _markSeen(SqliteConnection& db);

    DatabaseService& database_;
    // The connection the index could not serve (no full-text search), so it is not tried again.
    sqlite3* unusable_ = nullptr;
    // The connection whose attached file failed to read, until it can be detached.
    sqlite3* broken_ = nullptr;
    // Set and cleared on the owner's thread; read under the mutex by buildProgress on any thread.
    std::shared_ptr<Build> build_;
    mutable std::mutex buildMutex_;
    // Builds started since the file last changed hands; a file that keeps failing is given up.
    int builds_ = 0;
    int replacingListener_ = 0;
    std::shared_ptr<Check> check_;
    int checks_ = 0;
    // Products caught up on since the index was made: a check that saw fewer is out of date.
    std::int64_t synced_ = 0;
};

}  // namespace kavro
