#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavro {

class DatabaseService;
class SqliteConnection;
class SqliteStatement;

// The catalogue's search index, so that the first page of a listing and its count never need
// every product read, folded or sorted. It lives in its own SQLite file in the data folder's
// cache and is attached to a connection as "product_search":
// - entries: each product's place in the listing order (name in RUNOCASE order, then id) as a
//   sparse integer rank, active products below archived ones, with a hash of what the listing
//   shows of it;
// - grams: a full-text table (tokenizer "grams", no positions) of the case-folded name, barcode
//   and SKU whose rowid is the rank, so matches come out in listing order and a page stops at
//   its last row;
// - gram_counts: per archive state, how many products hold each one-, two- and three-character
//   substring (and "" for all of them), the count of the short searches typed most;
// - longest_counts: per archive state, how many products have a longest text of each length,
//   the count of a search of "_" wildcards alone;
// - meta: what the file was built for, the products' version it holds (below) and its build.
//
// One index serves every connection to the database file in the process, the program's own and
// its readers': each attaches the file to read it. Everything that writes it, the build, the
// catching up and SQLite's merges of the full-text segments, runs on the index's own worker
// thread with connections of its own, never on a caller's thread. The index is a cache and
// never in the way: until it is ready, or whenever it cannot be read, a listing answers from
// the products table.
//
// Staying in step: triggers of the database (product_changes) give every product that changed
// what a listing shows of it the next version, whoever changed it. The index holds the version
// it has caught up to; a listing reads that and the products' greatest version in one snapshot,
// and uses the index only when the two are equal, so a change made anywhere is seen by the very
// next listing, its total and its page alike. When they differ the listing has the worker catch
// up (a few milliseconds for a few products) and waits for it, or answers from the table. An
// existing file is used only when it was built for this database file, layout, ICU collation and
// schema version; once it is open, a worker sums its products' hashes against the table's, so a
// file that holds what no version tells (another shop's, one the triggers were bypassed for) is
// built again.
class ProductSearchIndex {
public:
    // A contains-search as the index takes it.
    struct Search {
        std::string pattern;            // "%" + text + "%": the LIKE pattern callers test rows with
        std::vector<std::string> runs;  // the case-folded pattern's text between its wildcards
        std::size_t anyCharacters = 0;  // how many "_" the pattern holds
    };
    // What a page reads of the products it lists, each joined to its entry in one statement:
    // `columns`, a select list over main.products as p.
    struct Rows {
        std::string columns;
        // Before the first row, when known: how many rows the page will hold at most.
        std::function<void(std::int64_t rows)> expect;
        // Each row of the page in the listing's order, `columns` at their positions.
        std::function<void(const SqliteStatement& row)> read;
    };
    // A page as found: the number of products the whole listing holds (when asked for), and
    // whether every entry of the page named a product of the listing's archive state that matches
    // the search.
    struct Found {
        std::int64_t total = 0;
        bool complete = true;
    };
    // Where a connection's attached index stands against its snapshot of the products.
    enum class Step {
        inStep,     // it holds exactly the products of the snapshot
        behind,     // the products changed since: the worker has to catch up
        elsewhere,  // it is not the file the index uses now (rebuilt since): attach it anew
    };
    // How long a listing waits for the worker to catch up before it answers from the table.
    static constexpr std::chrono::milliseconds catchUpWait{3000};

    // The index of the database file that `database` (the program's service or one of its readers)
    // opens: one per file in the process, made on first use. Through the program's own service it
    // also follows a restore, which replaces the file it reads.
    static std::shared_ptr<ProductSearchIndex> of(DatabaseService& database);
    // Stops the worker, a build under way included.
    ~ProductSearchIndex();
    ProductSearchIndex(const ProductSearchIndex&) = delete;
    ProductSearchIndex& operator=(const ProductSearchIndex&) = delete;

    // The search for a text as typed (trimmed by the caller); "%" and "_" in it stay wildcards.
    static Search searchFor(SqliteConnection& db, const std::string& text);
    // The full-text query that proposes the products a search may match, and whether every one
    // it proposes matches (one run of at most three characters and no "_").
    static std::string matchOf(const Search& search);
    static bool proposesOnlyMatches(const Search& search);

    // Whether the connection has the index attached, attaching it when it is ready (outside a
    // transaction only). False while it is built (which this starts when the file is missing, out
    // of date or unreadable), when the cache cannot be written, or when this SQLite has no
    // full-text search. Never waits.
    bool attach(SqliteConnection& db);
    // Inside a read transaction of the connection, which has it attached: where the index stands,
    // reading the index first and then the products, so the products are never the older of the
    // two. `productsVersion` is the products' greatest version in that snapshot.
    Step stepOf(SqliteConnection& db, std::int64_t& productsVersion);
    // Has the worker catch up to the products' version and waits for it, at most catchUpWait;
    // false when that did not happen (no file ready, a build needed instead, a restore).
    bool waitFor(std::int64_t productsVersion);
    // Reads the page from offset (limit < 0: to the end) through `rows`, with the listing's total
    // when asked. A page found incomplete stops at the first entry whose product is missing, of the
    // other archive state or not matching the search, and what was read of it is not the listing.
    // Call in the read transaction in which stepOf said inStep.
    Found find(SqliteConnection& db, bool archived, const Search& search, std::int64_t offset, std::int64_t limit,
               bool withTotal, const Rows& rows);
    // Detaches the file from the connection (outside a transaction; inside one nothing happens).
    void detach(SqliteConnection& db);
    // The attached file failed to read or proposed a product it should not: it is detached from
    // the connection when it can be and built again.
    void failed(SqliteConnection& db);
    // Products were changed through this program: the worker catches up at once instead of at the
    // next listing.
    void changed();
    // The repository on the program's own service goes: the index no longer follows its restores.
    void release(DatabaseService& owner);

    // Builds the file again from nothing and waits until it is open (benchmarks).
    void rebuild();
    // Waits until the index is open, checked against the products and caught up to the version
    // the connection sees, or until it cannot be (tests, benchmarks).
    void waitUntilReady(SqliteConnection& db);
    // How far a build under way has got, in percent; none when no build runs. Thread-safe.
    std::optional<int> buildProgress() const;
    // The index file's path.
    std::string path() const;

private:
    struct Entry;
    struct Check;
    // What the worker is doing or is to do next.
    enum class State { idle, opening, building, open, paused, givenUp };

    ProductSearchIndex(const std::string& directory, const std::string& databasePath);
    void _follow(DatabaseService& owner);

    // ---- the worker ----
    void _run();
    bool _hasWork() const;
    void _openOrBuild();
    void _build(const std::string& file);
    void _connect(const std::string& file);
    bool _matchesDatabase(SqliteConnection& db);
    bool _catchUp(SqliteConnection& db);
    void _close();
    void _removeFile();
    void _startCheck();
    void _stopCheck();
    // The finished check's verdict on the open file: false when it holds what the table does not.
    bool _checked(SqliteConnection& db);
    void _remove(SqliteConnection& db, std::int64_t productId);
    void _place(SqliteConnection& db, Entry& entry);
    void _relabel(SqliteConnection& db, Entry& entry, std::int64_t low, std::int64_t high);
    void _count(SqliteConnection& db, const Entry& entry, std::int64_t delta);
    void _addToDigest(SqliteConnection& db, std::int64_t hash);
    // Called on a restore of the owner's file, before it is replaced.
    void _pause();

    const std::string directory_;
    const std::string databasePath_;

    mutable std::mutex mutex_;
    std::condition_variable work_;      // the worker waits on it for something to do
    std::condition_variable progress_;  // callers wait on it for the worker
    State state_ = State::idle;
    bool asked_ = false;       // a caller wants the index: open or build it
    bool buildAsked_ = false;  // and there was no file to open: a build it is
    bool stopping_ = false;
    bool dropAsked_ = false;  // a caller found the open file unreadable
    bool working_ = false;    // the worker is inside a step
    bool connected_ = false;  // the worker holds its connection to the database file
    // The version the open file holds, and the highest one a caller waits for.
    std::int64_t version_ = 0;
    std::int64_t wanted_ = 0;
    bool changed_ = false;
    // When the changes told of are caught up, unless a listing waits for them first.
    std::chrono::steady_clock::time_point changeDue_;
    // Builds started since the file last changed hands; a file that keeps failing is given up.
    int builds_ = 0;
    int checks_ = 0;
    // The restore count of the owner when the worker paused for one.
    int pausedAt_ = 0;
    // The build that callers may attach (0: none), read without the lock.
    std::atomic<std::int64_t> published_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<int> percent_{0};

    // The owner's service while its repository lives, for the restores it makes.
    DatabaseService* owner_ = nullptr;
    int followers_ = 0;
    int replacingListener_ = 0;

    // Worker only: its connection to the database file with the index attached.
    std::unique_ptr<SqliteConnection> db_;
    std::shared_ptr<Check> check_;

    std::thread worker_;  // last: started once the rest is made
};

}  // namespace kavro
