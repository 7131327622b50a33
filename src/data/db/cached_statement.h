#pragma once

#include <optional>

#include "data/db/sqlite_statement.h"
#include "data/db/statement_cache.h"

namespace kavro {

// A statement lent by a connection's cache (SqliteConnection::cached), used like a SqliteStatement
// through -> and given back, reset and with its bindings cleared, when it goes out of scope.
// It must not outlive the connection that lent it.
class CachedStatement {
public:
    ~CachedStatement();
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement& operator=(CachedStatement&&) = delete;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    SqliteStatement* operator->() { return statement_; }
    SqliteStatement& operator*() { return *statement_; }

private:
    friend class StatementCache;

    // Lent by the cache.
    CachedStatement(StatementCache& cache, StatementCache::Entries::iterator entry);
    // Its own, finalized when it goes.
    explicit CachedStatement(SqliteStatement own);

    StatementCache* cache_ = nullptr;
    StatementCache::Entries::iterator entry_{};
    std::optional<SqliteStatement> own_;
    SqliteStatement* statement_ = nullptr;
};

}  // namespace kavro
