#pragma once

#include <memory>
#include <optional>

#include "data/db/read_transaction.h"

namespace kavro {

class SqliteConnection;

// A read transaction on a connection and, beside it, a second read-only connection to the same
// file whose own read transaction sees the same snapshot, so that two parts of one answer can be
// read at once on two threads and still agree (a sale committed in between would otherwise show
// its product's card and journal apart). Both begin between two readings of the first
// connection's data_version, which differ when anything was committed in between; a few tries,
// then the answer is read on the first connection alone.
class SharedSnapshot {
public:
    explicit SharedSnapshot(SqliteConnection& db);
    ~SharedSnapshot();
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

    // The second connection, in the snapshot; none when the file cannot be opened twice, the
    // first connection was inside a transaction already, or commits kept coming.
    SqliteConnection* aside() const { return aside_.get(); }

private:
    std::unique_ptr<SqliteConnection> aside_;
    std::optional<ReadTransaction> asideRead_;
    std::optional<ReadTransaction> read_;
};

}  // namespace kavro
