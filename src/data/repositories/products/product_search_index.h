#pragma once

#include <cstddef>
#include <cstdint>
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
//   sparse integer rank, active products below archived ones;
// - grams: a full-text table (tokenizer "grams") of the case-folded name, barcode and SKU whose
//   rowid is the rank, so matches come out in listing order and a page stops at its last row;
// - gram_counts: per archive state, how many products hold each one-, two- and three-character
//   substring (and "" for all of them), the count of the short searches typed most;
// - longest_counts: per archive state, how many products have a longest text of each length,
//   the count of a search of "_" wildcards alone.
// The index only proposes products: callers check every one against the database with their
// own LIKE test, so a stale entry can hide a product for a moment but never show a wrong one.
//
// Staying in step: temporary triggers note every product this connection changes, and every
// product change the program makes anywhere (another copy, or before a crash cut the index's
// commit short) leaves an audit row, which the index replays from the last one it has seen;
// products added by other means are found as the ids above its highest one. A product changed
// by other means still shows the change, since every candidate is checked, and a candidate that
// fails the check is looked at again at the next use. The
// file is rebuilt when it is missing or unreadable, was built for another layout, ICU collation
// or schema version, or no longer matches the database (its last audit row, its highest product
// id); a restore empties the cache, so the restored file gets an index of its own.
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

    // The search for a text as typed (trimmed by the caller); "%" and "_" in it stay wildcards.
    static Search searchFor(SqliteConnection& db, const std::string& text);

    // Brings the index in step with the products, building it when needed. False when it cannot
    // serve this call: its first use on a connection is inside a transaction (SQLite attaches no
    // file then), or this SQLite has no full-text search.
    bool ensureCurrent();
    // The page from offset (limit < 0: to the end), with the listing's total when asked.
    // Call after ensureCurrent returned true.
    Hits find(bool archived, const Search& search, std::int64_t offset, std::int64_t limit, bool withTotal);
    // Has the product looked at again at the next use, for a candidate that proved out of step.
    void recheck(std::int64_t productId);
    // Discards the index file and builds it again; not inside a transaction.
    void rebuild();

    // The index file's path.
    std::string path() const;

private:
    struct Entry;

    SqliteConnection& _db();
    bool _attach(SqliteConnection& db);
    bool _matchesDatabase(SqliteConnection& db);
    void _build(SqliteConnection& db);
    void _catchUp(SqliteConnection& db);
    void _sync(SqliteConnection& db, std::int64_t productId);
    void _remove(SqliteConnection& db, const Entry& entry);
    void _place(SqliteConnection& db, Entry& entry);
    void _relabel(SqliteConnection& db, Entry& entry);
    void _count(SqliteConnection& db, const Entry& entry, std::int64_t delta);
    void _markSeen(SqliteConnection& db);

    DatabaseService& database_;
    // The connection the index could not serve (no full-text search), so it is not tried again.
    sqlite3* unusable_ = nullptr;
};

}  // namespace kavro
