#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/sql_row.h"
#include "core/sql/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kavro {

class SqliteConnection;

// A prepared statement; move-only, finalized by its destructor. Parameters are positional (1-based).
class SqliteStatement {
public:
    // `owner`, when given, is the SqliteConnection of `db` and outlives the statement: its refusal of
    // writes (SqliteConnection::refuseWrites) and its stamp of commits (stampCommits) apply.
    SqliteStatement(sqlite3* db, const std::string& sql, SqliteConnection* owner = nullptr);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const SqlValue& value);
    void bindAll(const std::vector<SqlValue>& values);
    // Advances to the next row; false when the statement is done.
    bool step();
    void reset();

    // The highest parameter index the statement uses.
    int parameterCount() const;
    int columnCount() const;
    std::string columnName(int index) const;
    SqlValue column(int index) const;
    // Reading the current row by column position, for long lists: the same values as column(),
    // without a SqlValue in between for a text cell.
    bool isNull(int index) const;
    // The cell as column(index).text() gives it.
    std::string text(int index) const;
    // A text cell's bytes, valid until the next step or reset; nothing for any other cell.
    std::optional<std::string_view> textView(int index) const;
    // The current row with every column under its name.
    SqlRow row() const;

    // Throws the connection's last error: a SqliteError with the engine's message and code, or,
    // when the connection refuses writes and this was one, a FormatException with the sentence.
    [[noreturn]] static void failWith(sqlite3* db, const std::string* writeRefusal, const char* message = nullptr);

private:
    bool stepOnce();
    const std::string* writeRefusal() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    SqliteConnection* owner_ = nullptr;
};

}  // namespace kavro
