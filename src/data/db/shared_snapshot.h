#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "data/db/read_transaction.h"

namespace kavro {

class SqliteConnection;

// A read transaction on a connection and, beside it, further read-only connections to the same
// file whose own read transactions see the same snapshot, so that parts of one answer can be
// read at once on several threads and still agree (a sale committed in between would otherwise
// show its product's card and journal apart). All begin between two readings of the first
// connection's data_version, which differ when anything was committed in between; a few tries,
// then the answer is read on the first connection alone.
class SharedSnapshot {
public:
    explicit SharedSnapshot(SqliteConnection& db, std::size_t asides = 1);
    ~SharedSnapshot();
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

    // The n-th further connection, in the snapshot; none (for every n) when the file cannot be
    // opened again, the first connection was inside a transaction already, or commits kept coming.
    SqliteConnection* aside(std::size_t n = 0) const { return n < asides_.size() ? asides_[n].get() : nullptr; }

private:
    std::vector<std::unique_ptr<SqliteConnection>> asides_;
    std::deque<ReadTransaction> asideReads_;  // never moved
    std::optional<ReadTransaction> read_;
};

}  // namespace kavro
