/*
 * Wraps one sqlite3 handle. The constructor registers the Unicode functions and the gram tokenizer
 * and builds the StatementCache that execute, query, queryOne and scalar borrow from. begin and
 * commit bracket write transactions and run the stamp before COMMIT when sqlite3_total_changes has
 * moved since begin. stampsAlone and inATransactionOfItsOwn give a lone write the same treatment.
 */
#include "data/db/sqlite_connection.h"

#include <cctype>
#include <string_view>

#include <sqlite3.h>

#include "data/db/gram_tokenizer.h"
#include "data/db/log_restart_gate.h"
#include "data/db/sqlite_error.h"
#include "data/db/unicode_functions.h"

namespace kavro {

SqliteConnection::SqliteConnection(const std::string& path, Mode mode) : path_(path) {
    const int flags = mode == Mode::readOnly    ? SQLITE_OPEN_READONLY
                      : mode == Mode::readWrite ? SQLITE_OPEN_READWRITE
                                                : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // NOMUTEX leaves the handle without SQLite's own locking, so one thread uses a connection at a
    // time; URI lets "file:" paths carry options.
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
        // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed here; closing
        // a null handle does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(message, code);
    }
    sqlite3_extended_result_codes(db_, 1);
    registerUnicodeFunctions(db_);
    registerGramTokenizer(db_);
    statements_ = std::make_unique<StatementCache>(db_, statementCacheCapacity, this);
}

SqliteConnection::~SqliteConnection() {
    // The cache goes first because it finalizes its statements; close_v2 would otherwise defer the
    // close until they were finalized.
    statements_.reset();
    sqlite3_close_v2(db_);
}

void SqliteConnection::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        SqliteStatement::failWith(db_, &writeRefusal_, message.c_str());
    }
}

int SqliteConnection::execute(const std::string& sql, const std::vector<SqlValue>& params) {
    CachedStatement st = cached(sql);
    st->bindAll(params);
    while (st->step()) {
    }
    // sqlite3_changes counts only the last completed INSERT, UPDATE or DELETE, so for other
    // statements it repeats an earlier count.
    return sqlite3_changes(db_);
}

std::vector<SqlRow> SqliteConnection::query(const std::string& sql, const std::vector<SqlValue>& params) {
    CachedStatement st = cached(sql);
    st->bindAll(params);
    std::vector<SqlRow> rows;
    while (st->step()) rows.push_back(st->row());
    return rows;
}

std::optional<SqlRow> SqliteConnection::queryOne(const std::string& sql, const std::vector<SqlValue>& params) {
    CachedStatement st = cached(sql);
    st->bindAll(params);
    if (st->step()) return st->row();
    return std::nullopt;
}

SqlValue SqliteConnection::scalar(const std::string& sql, const std::vector<SqlValue>& params) {
    CachedStatement st = cached(sql);
    st->bindAll(params);
    if (st->step()) return st->column(0);
    return {};
}

SqliteStatement SqliteConnection::prepare(const std::string& sql) { return SqliteStatement(db_, sql, this); }

CachedStatement SqliteConnection::cached(const std::string& sql) { return statements_->acquire(sql); }

void SqliteConnection::begin() {
    execute("BEGIN IMMEDIATE");
    // Read after BEGIN so that commit can tell whether rows changed: a total of 40 at begin and 43
    // at commit means three changes, and the stamp runs.
    changesAtBegin_ = sqlite3_total_changes(db_);
}

void SqliteConnection::commit() {
    // The stamp's writes land before COMMIT, in the same transaction; a connection that refuses
    // writes is never stamped.
    if (stamp_ && writeRefusal_.empty() && sqlite3_total_changes(db_) != changesAtBegin_) stamp_(*this);
    execute("COMMIT");
}

void SqliteConnection::stampCommits(std::function<void(SqliteConnection&)> stamp) { stamp_ = std::move(stamp); }

namespace {

// Whether the statement's text begins with the keyword, in any case.
bool beginsWith(const char* sql, std::string_view keyword) {
    if (sql == nullptr) return false;
    while (std::isspace(static_cast<unsigned char>(*sql))) ++sql;
    for (const char c : keyword) {
        if (std::toupper(static_cast<unsigned char>(*sql)) != c) return false;
        ++sql;
    }
    // The keyword must end at a non-identifier character, so "BEGINNING" and "begin_x" do not
    // match, while "  begin;" does.
    return !std::isalnum(static_cast<unsigned char>(*sql)) && *sql != '_';
}

}  // namespace

bool SqliteConnection::stampsAlone(sqlite3_stmt* statement) const {
    if (!stamp_ || !writeRefusal_.empty() || sqlite3_get_autocommit(db_) == 0) return false;
    // Statements that only read, or that return columns, are left to SQLite's own autocommit.
    if (sqlite3_stmt_readonly(statement) != 0 || sqlite3_column_count(statement) != 0) return false;
    const char* sql = sqlite3_sql(statement);
    return !beginsWith(sql, "BEGIN") && !beginsWith(sql, "VACUUM");
}

bool SqliteConnection::inATransactionOfItsOwn(const std::function<bool()>& step) {
    begin();
    try {
        const bool row = step();
        commit();
        return row;
    } catch (...) {
        // SQLite may have rolled back by itself already; the write's own error is the one to keep.
        if (!autocommit()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::int64_t SqliteConnection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
int SqliteConnection::changes() const { return sqlite3_changes(db_); }
bool SqliteConnection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

void SqliteConnection::releaseMemory() { sqlite3_db_release_memory(db_); }

void SqliteConnection::checkpointOnClose(bool allowed) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, allowed ? 0 : 1, nullptr);
}

void SqliteConnection::refuseWrites(const std::string& sentence) {
    exec("PRAGMA query_only = ON");
    writeRefusal_ = sentence;
}

void SqliteConnection::beforeSnapshot() const {
    // Only a connection that has a gate and is outside a transaction waits; inside a transaction
    // the snapshot is already held.
    if (restartGate_ && autocommit()) restartGate_->waitBeforeReading();
}

}  // namespace kavro
