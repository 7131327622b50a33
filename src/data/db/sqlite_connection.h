#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "data/db/sqlite_statement.h"

struct sqlite3;

namespace kavro {

// One open SQLite connection. Every connection gets the Unicode-aware case folding
// (see registerUnicodeFunctions) when it is opened. Errors are SqliteError with the engine's text.
class SqliteConnection {
public:
    enum class Mode { readWriteCreate, readOnly };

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
    SqliteStatement prepare(const std::string& sql);

    std::int64_t lastInsertRowid() const;
    int changes() const;
    bool autocommit() const;
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace kavro
