#pragma once

namespace kavro {

class SqliteConnection;

// One deferred read transaction held on the connection for a run of reads, so that they see one
// snapshot and take the shared lock once: outside a transaction every statement, and so every
// step of a row-by-row lookup, is a transaction of its own, and the locking alone costs about a
// quarter of a long list's time. When a transaction is already open it does nothing.
// Nothing that writes, attaches a file or begins a transaction of its own (DatabaseService's
// BEGIN IMMEDIATE) may run while it is held.
class ReadTransaction {
public:
    explicit ReadTransaction(SqliteConnection& db);
    // Ends the transaction; a read-only one has nothing to lose, so a failing end is ignored.
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SqliteConnection& db_;
    bool began_ = false;
};

}  // namespace kavro
