#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "data/db/cached_statement.h"
#include "data/db/sqlite_statement.h"
#include "data/db/statement_cache.h"

struct sqlite3;

namespace kavro {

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
class LogRestartGate;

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
    sqlite3* db_ = nullptr;
    std::string path_;
    std::string writeRefusal_;  // read by the statements through a pointer, so it is never moved
    std::unique_ptr<StatementCache> statements_;
    std::shared_ptr<LogRestartGate> restartGate_;
};

}  // namespace kavro
