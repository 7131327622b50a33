/*
 * Keeps one connection's prepared statements in a list with the most recently used first, and
 * finds them by their SQL text. A statement that is handed out is marked as lent until
 * CachedStatement gives it back through release. The trim step drops idle entries from the list's
 * tail.
 */
#include "data/db/statement_cache.h"

#include "data/db/cached_statement.h"

namespace kavro {

StatementCache::StatementCache(sqlite3* db, std::size_t capacity, SqliteConnection* owner)
    : db_(db), capacity_(capacity), owner_(owner) {}

CachedStatement StatementCache::acquire(const std::string& sql) {
    if (const auto found = bySql_.find(sql); found != bySql_.end()) {
        const Entries::iterator entry = found->second;
        // A nested use of the same text gets its own uncached statement, so the lent one is never
        // stepped by two callers at once.
        if (entry->lent) return CachedStatement(SqliteStatement(db_, sql, owner_));
        entries_.splice(entries_.begin(), entries_, entry);
        entry->lent = true;
        return CachedStatement(*this, entry);
    }
    // Prepared before anything is stored, so a statement that does not compile leaves no entry.
    SqliteStatement statement(db_, sql, owner_);
    entries_.push_front({sql, std::move(statement), true});
    const Entries::iterator entry = entries_.begin();
    // The map key is a view of the entry's own string, which stays put because list nodes never
    // move.
    bySql_.emplace(entry->sql, entry);
    // The new entry is lent, so trim never drops it; with every entry lent, the cache stays above
    // its capacity until one is released.
    trim();
    return CachedStatement(*this, entry);
}

void StatementCache::release(Entries::iterator entry) noexcept {
    entry->statement.reset();
    entry->lent = false;
    trim();
}

void StatementCache::trim() noexcept {
    auto it = entries_.end();
    while (entries_.size() > capacity_ && it != entries_.begin()) {
        --it;
        if (it->lent) continue;
        bySql_.erase(it->sql);
        it = entries_.erase(it);
    }
}

}  // namespace kavro
