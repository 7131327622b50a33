#include "data/db/sqlite_connection.h"

#include "data/db/log_restart_gate.h"

#include <sqlite3.h>

#include "data/db/gram_tokenizer.h"
#include "data/db/sqlite_error.h"
#include "data/db/unicode_functions.h"

namespace kavro {

SqliteConnection::SqliteConnection(const std::string& path, Mode mode) : path_(path) {
    const int flags = mode == Mode::readOnly    ? SQLITE_OPEN_READONLY
                      : mode == Mode::readWrite ? SQLITE_OPEN_READWRITE
                                                : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(message, code);
    }
    sqlite3_extended_result_codes(db_, 1);
    registerUnicodeFunctions(db_);
    registerGramTokenizer(db_);
    statements_ = std::make_unique<StatementCache>(db_, statementCacheCapacity, &writeRefusal_);
}

SqliteConnection::~SqliteConnection() {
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

SqliteStatement SqliteConnection::prepare(const std::string& sql) { return SqliteStatement(db_, sql, &writeRefusal_); }

CachedStatement SqliteConnection::cached(const std::string& sql) { return statements_->acquire(sql); }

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
    if (restartGate_ && autocommit()) restartGate_->waitBeforeReading();
}

}  // namespace kavro
