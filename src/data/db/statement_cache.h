#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/db/sqlite_statement.h"

struct sqlite3;

namespace kavro {

class CachedStatement;
class SqliteConnection;

// The prepared statements of one connection, kept by SQL text so that a statement that runs
// again is not compiled again. Owned by its SqliteConnection, which says how the cache behaves.
class StatementCache {
public:
    // `owner` is the connection, handed to every statement (SqliteStatement).
    StatementCache(sqlite3* db, std::size_t capacity, SqliteConnection* owner);
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The cached statement of the text, prepared on first use; a fresh, uncached one while the
    // cached one is still lent out (a nested query of the same text).
    CachedStatement acquire(const std::string& sql);
    // Statements held, lent out or idle.
    std::size_t size() const { return entries_.size(); }

private:
    friend class CachedStatement;

    struct Entry {
        std::string sql;
        SqliteStatement statement;
        bool lent = false;
    };
    using Entries = std::list<Entry>;

    // Resets the statement, clears its bindings and makes it available again.
    void release(Entries::iterator entry) noexcept;
    // Finalizes the least recently used idle statements beyond the capacity.
    void trim() noexcept;

    sqlite3* db_;
    std::size_t capacity_;
    SqliteConnection* owner_;
    Entries entries_;                                                // most recently used first
    std::unordered_map<std::string_view, Entries::iterator> bySql_;  // keys view the entries' own text
};

}  // namespace kavro
