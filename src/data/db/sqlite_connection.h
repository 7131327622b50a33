#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "data/db/cached_statement.h"
#include "data/db/sqlite_statement.h"
#include "data/db/statement_cache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kavro {

class LogRestartGate;

// One open SQLite connection. Every connection gets the Unicode-aware case folding
// (see registerUnicodeFunctions) when it is opened. Errors are SqliteError with the engine's text.
//
// Statements run through execute, query, queryOne, scalar and cached are kept prepared, by their
// exact SQL text, for the life of the connection; compiling a statement costs about as much as
// running a small one, and an operation such as a sale runs the same few dozen texts again and
// again. What that relies on:
// - A statement goes back to the cache reset and with its bindings cleared, also when its rows
//   were not all read or its step failed. An unreset statement would keep its read snapshot of
//   the write-ahead log and its table locks (DROP TABLE would fail with "database table is
//   locked"), and a parameter left unbound would silently keep the previous call's value.
// - A step's error is taken (message and extended code) before the reset, which reports the same
//   error again and is ignored; the statement stays usable for the next call.
// - Statements prepared with sqlite3_prepare_v2 compile themselves again after a schema change
//   (a migration, a temporary table dropped and created), so a cached text stays valid.
// - SQL functions' per-statement data (the folded pattern of ulike) is dropped at every reset.
// - While a cached statement is still lent out (a nested query of the same text, run while the
//   outer one is stepping), the inner use gets a fresh statement of its own.
// - The cache holds at most statementCacheCapacity idle statements, the least recently used
//   going first, so texts built at run time cannot grow it without bound.
// - The cache is the connection's: closing it finalizes every statement first, and a restore,
//   which replaces the connection, starts with an empty cache on the new file.
// exec (several statements, pragmas, DDL) and prepare (a statement of one's own, e.g. for a bulk
// insert) do not use the cache.
//
// Commits can be stamped (stampCommits): a step of the caller's then runs last in every transaction
// of the connection that changed rows, so that each such commit writes it too. Transactions begun
// and committed by begin() and commit() take it, and so does a statement that writes run outside any
// transaction, through any of the calls above: it runs in a transaction of its own, which is what
// SQLite would do anyway, and commits once it is done (such a statement returns no rows). Left as
// SQLite runs them: exec's statements, whose writes are the schema's and change no rows; BEGIN
// and VACUUM, which cannot run inside a transaction; and whatever returns rows.
class SqliteConnection {
public:
    // readWrite opens only a file that exists. Every mode takes "file:" URIs (an attached file
    // can then be opened read-only); the program's own paths are plain.
    enum class Mode { readWriteCreate, readWrite, readOnly };
    static constexpr std::size_t statementCacheCapacity = 256;

    explicit SqliteConnection(const std::string& path, Mode mode = Mode::readWriteCreate);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one or more statements without parameters.
    void exec(const std::string& sql);
    // Runs one statement with positional parameters; returns the number of rows changed.
    int execute(const std::string& sql, const std::vector<SqlValue>& params = {});
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {});
    std::optional<SqlRow> queryOne(const std::string& sql, const std::vector<SqlValue>& params = {});
    // The first column of the first row, NULL when there is no row.
    SqlValue scalar(const std::string& sql, const std::vector<SqlValue>& params = {});
    // A statement of one's own, finalized by its destructor.
    SqliteStatement prepare(const std::string& sql);
    // The connection's cached statement of the text (see above), lent until the handle goes.
    CachedStatement cached(const std::string& sql);

    // "BEGIN IMMEDIATE": the write lock is taken at once.
    void begin();
    // "COMMIT" of the transaction begin() began, stamped first when it changed rows.
    void commit();
    // From now on `stamp` runs, on this connection, last in each transaction that changed rows
    // (see above); an empty one stamps nothing. A failing stamp fails the commit.
    void stampCommits(std::function<void(SqliteConnection&)> stamp);

    std::int64_t lastInsertRowid() const;
    int changes() const;
    bool autocommit() const;
    // Gives back the page cache's unused memory; the next reads fetch their pages from the file.
    void releaseMemory();
    // From now on the connection writes nothing ("PRAGMA query_only"), and every statement that
    // would write fails with the sentence, a FormatException, in place of the engine's read-only
    // error, which blames the file's rights. For good: a file that may be written again gets a
    // connection of its own.
    void refuseWrites(const std::string& sentence);
    // The sentence writes are refused with; empty while the connection writes.
    const std::string& writeRefusal() const { return writeRefusal_; }
    // Whether closing the file's last connection copies the write-ahead log into the file and
    // removes it, as SQLite does by default. Off, closing leaves the file and its -wal as they are:
    // for a file the program refuses or only reads, which a log of another file would spoil.
    void checkpointOnClose(bool allowed);
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }
    // A background reader's connection: before each snapshot a read transaction takes, it lets a
    // long log start over (see LogRestartGate).
    void yieldsToLogRestarts(std::shared_ptr<LogRestartGate> gate) { restartGate_ = std::move(gate); }
    // Called before a snapshot is taken; may wait a few tens of milliseconds on such a connection.
    void beforeSnapshot() const;

private:
    friend class SqliteStatement;

    // Whether the statement, about to be stepped, writes outside any transaction on a connection
    // whose commits are stamped.
    bool stampsAlone(sqlite3_stmt* statement) const;
    // Runs `step`, a write's, in a transaction of its own, stamped when it changed rows; rolled back
    // when it fails, with its error kept.
    bool inATransactionOfItsOwn(const std::function<bool()>& step);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string writeRefusal_;  // read by the statements through their owner
    std::function<void(SqliteConnection&)> stamp_;
    int changesAtBegin_ = 0;  // sqlite3_total_changes when begin() ran
    std::unique_ptr<StatementCache> statements_;
    std::shared_ptr<LogRestartGate> restartGate_;
};

}  // namespace kavro
