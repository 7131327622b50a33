/*
 * Lends a statement in one of two ways: out of a StatementCache entry, handed back through
 * release() when it is destroyed, or as one it owns itself. statement_ points at whichever of the
 * two holds it.
 */
#include "data/db/cached_statement.h"

#include <utility>

namespace kavro {

CachedStatement::CachedStatement(StatementCache& cache, StatementCache::Entries::iterator entry)
    : cache_(&cache), entry_(entry), statement_(&entry->statement) {}

CachedStatement::CachedStatement(SqliteStatement own) : own_(std::move(own)), statement_(&*own_) {}

// The moved-from object keeps no cache, so its destructor releases nothing. When this object owns
// a statement, statement_ is pointed at its own own_, because other's pointer named other's
// optional.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)),
      entry_(other.entry_),
      own_(std::move(other.own_)),
      statement_(own_ ? &*own_ : std::exchange(other.statement_, nullptr)) {
    other.own_.reset();
    other.statement_ = nullptr;
}

CachedStatement::~CachedStatement() {
    if (cache_) cache_->release(entry_);
}

}  // namespace kavro
