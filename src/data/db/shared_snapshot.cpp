#include "data/db/shared_snapshot.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

constexpr int attempts = 3;

}  // namespace

SharedSnapshot::SharedSnapshot(SqliteConnection& db, std::size_t asides) {
    // The file the connection has open: empty for a database in memory, which a second
    // connection could not see.
    const char* file = sqlite3_db_filename(db.handle(), "main");
    if (db.autocommit() && file != nullptr && *file != '\0') {
        try {
            while (asides_.size() < asides) {
                auto aside = std::make_unique<SqliteConnection>(std::string(file), SqliteConnection::Mode::readOnly);
                // Reads only: closing it must never copy the log into a file the program refused.
                aside->checkpointOnClose(false);
                // It streams along an index, which the file system caches anyway: a small page cache.
                aside->exec("PRAGMA busy_timeout = 5000; PRAGMA cache_size = -2048; PRAGMA query_only = ON");
                asides_.push_back(std::move(aside));
            }
        } catch (const std::exception&) {
            asides_.clear();  // a file that cannot be opened again: read on the first alone
        }
    }
    for (int attempt = 0; !asides_.empty() && attempt < attempts; ++attempt) {
        // data_version changes at the start of a read transaction that finds another
        // connection's commit since the one before.
        const std::int64_t before = db.scalar("PRAGMA data_version").integer();
        for (const std::unique_ptr<SqliteConnection>& aside : asides_) {
            asideReads_.emplace_back(*aside);
            aside->scalar("PRAGMA schema_version");  // takes its snapshot
        }
        read_.emplace(db);
        if (db.scalar("PRAGMA data_version").integer() == before) return;
        read_.reset();
        asideReads_.clear();
    }
    asides_.clear();
    if (!read_) read_.emplace(db);
}

SharedSnapshot::~SharedSnapshot() = default;

}  // namespace kavro
