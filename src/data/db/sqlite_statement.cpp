/*
 * Wraps one prepared SQLite statement: it is prepared in the constructor, parameters are bound,
 * then step walks the rows while the column readers read the current row, and reset makes it
 * reusable. Every failure goes through failWith, which checks the owning connection's write
 * refusal before throwing the engine's error. The optional owner connection also decides whether a
 * step runs inside a transaction of its own.
 */
#include "data/db/sqlite_statement.h"

#include <utility>

#include <sqlite3.h>

#include "core/errors/format_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"

namespace kavro {

void SqliteStatement::failWith(sqlite3* db, const std::string* writeRefusal, const char* message) {
    // The extended code is kept for the thrown error, and its low byte gives the primary code, so
    // every kind of read-only result counts as a refused write.
    const int code = sqlite3_extended_errcode(db);
    // The engine's "attempt to write a readonly database" would blame the file's rights.
    if (writeRefusal != nullptr && !writeRefusal->empty() && (code & 0xff) == SQLITE_READONLY) {
        throw FormatException(*writeRefusal);
    }
    throw SqliteError(message != nullptr ? message : sqlite3_errmsg(db), code);
}

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql, SqliteConnection* owner)
    : db_(db), owner_(owner) {
    // The SQL's length is passed, so the text need not end at a null byte, and any text after the
    // first statement is ignored.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        // Whatever the failed prepare left is finalized here, because a constructor that throws
        // never reaches the destructor.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        failWith(db, writeRefusal());
    }
}

const std::string* SqliteStatement::writeRefusal() const { return owner_ ? &owner_->writeRefusal() : nullptr; }

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      owner_(std::exchange(other.owner_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before the other's is taken; the other is left
        // empty, so its destructor finalizes nothing.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        owner_ = std::exchange(other.owner_, nullptr);
    }
    return *this;
}

void SqliteStatement::bind(int index, const SqlValue& value) {
    int rc;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (value.isInteger()) {
        rc = sqlite3_bind_int64(stmt_, index, value.integer());
    } else if (value.isReal()) {
        rc = sqlite3_bind_double(stmt_, index, value.real());
    } else {
        const std::string& t = value.textRef();
        // SQLITE_TRANSIENT makes SQLite copy the text, so the SqlValue need not outlive the
        // binding.
        rc = sqlite3_bind_text(stmt_, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) failWith(db_, writeRefusal());
}

void SqliteStatement::bindAll(const std::vector<SqlValue>& values) {
    // Parameters are 1-based, so values[0] binds to parameter 1.
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
}

bool SqliteStatement::step() {
    // When the owner says stampsAlone for this statement, the step runs inside the owner's
    // inATransactionOfItsOwn instead of on its own.
    if (owner_ != nullptr && owner_->stampsAlone(stmt_)) {
        return owner_->inATransactionOfItsOwn([this] { return stepOnce(); });
    }
    return stepOnce();
}

bool SqliteStatement::stepOnce() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    failWith(db_, writeRefusal());
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    // Bindings are cleared as well, so a reused statement starts with every parameter NULL rather
    // than the previous values.
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string SqliteStatement::columnName(int index) const {
    const char* name = sqlite3_column_name(stmt_, index);
    return name ? name : "";
}

SqlValue SqliteStatement::column(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return SqlValue(static_cast<long long>(sqlite3_column_int64(stmt_, index)));
        case SQLITE_FLOAT:
            return SqlValue(sqlite3_column_double(stmt_, index));
        // Text and BLOB cells both land here; the bytes are counted after the text is fetched, and
        // a null pointer from an empty cell becomes an empty string.
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
            const int size = sqlite3_column_bytes(stmt_, index);
            return SqlValue(std::string(text ? text : "", static_cast<std::size_t>(size)));
        }
    }
}

bool SqliteStatement::isNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

std::string SqliteStatement::text(int index) const {
    // Only a text cell skips the SqlValue; any other cell is converted exactly as column() would
    // do it.
    if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return column(index).text();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::optional<std::string_view> SqliteStatement::textView(int index) const {
    if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    // The view points into SQLite's own buffer, so it is only valid until the next step or reset.
    return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

SqlRow SqliteStatement::row() const {
    SqlRow r;
    const int n = columnCount();
    r.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) r.append(columnName(i), column(i));
    return r;
}

}  // namespace kavro
