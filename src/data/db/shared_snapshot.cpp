#include "data/db/shared_snapshot.h"

#include <cstdint>
#include <exception>
#include <string>

#include <sqlite3.h>

#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

constexpr int attempts = 3;

}  // namespace

SharedSnapshot::SharedSnapshot(SqliteConnection& db) {
    // The file the connection has open: empty for a database in memory, which a second
    // connection could not see.
    const char* file = sqlite3_db_filename(db.handle(), "main");
    if (db.autocommit() && file != nullptr && *file != '\0') {
        try {
            aside_ = std::make_unique<SqliteConnection>(std::string(file), SqliteConnection::Mode::readOnly);
            // It streams along an index, which the file system caches anyway: a small page cache.
            aside_->exec("PRAGMA busy_timeout = 5000; PRAGMA cache_size = -2048; PRAGMA query_only = ON");
        } catch (const std::exception&) {
            aside_.reset();  // a file that cannot be opened a second time: read on the first alone
        }
    }
    for (int attempt = 0; aside_ && attempt < attempts; ++attempt) {
        // data_version changes at the start of a read transaction that finds another
        // connection's commit since the one before.
        const std::int64_t before = db.scalar("PRAGMA data_version").integer();
        asideRead_.emplace(*aside_);
        aside_->scalar("PRAGMA schema_version");  // takes its snapshot
        read_.emplace(db);
        if (db.scalar("PRAGMA data_version").integer() == before) return;
        read_.reset();
        asideRead_.reset();
    }
    aside_.reset();
    if (!read_) read_.emplace(db);
}

SharedSnapshot::~SharedSnapshot() = default;

}  // namespace kavro
