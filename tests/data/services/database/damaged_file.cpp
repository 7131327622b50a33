/*
 * Helpers that damage SQLite files on disk, or leave them half written, so the tests can check how
 * such files are met. Some read the layout first through a read-only connection or as raw bytes.
 * They then overwrite bytes in place through an fstream opened for both reading and writing, which
 * keeps the rest of the file. Others leave commits in a write-ahead log by turning off both the
 * automatic checkpoint and the checkpoint on close, or copy another file's -wal and -shm beside a
 * file. checkpointHalfWay replays the frames WalFrames::read hands back into the main file.
 */
#include "data/services/database/damaged_file.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include <sqlite3.h>

#include "data/db/sqlite_connection.h"
#include "data/db/wal_frames.h"

namespace kavro::test {

// Page numbers start at 1, so page N begins at byte (N-1)*pageSize: a root of 3 with 4096-byte
// pages is written at byte 8192.
void scribbleRootPage(const std::filesystem::path& file, const std::string& name) {
    std::int64_t root = 0;
    std::int64_t pageSize = 0;
    {
        SqliteConnection db(file.string(), SqliteConnection::Mode::readOnly);
        root = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {name}).integer();
        pageSize = db.scalar("PRAGMA page_size").integer();
    }
    // Opening with in and out together keeps the file's bytes; out alone would truncate it to
    // nothing.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp((root - 1) * pageSize);
    const std::string garbage(64, '\x5a');
    out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

std::string firstDamageLine(const std::filesystem::path& file) {
    const std::string check =
        SqliteConnection(file.string(), SqliteConnection::Mode::readOnly).scalar("PRAGMA quick_check").text();
    // The result's first line names the database, so the line wanted runs from after the first
    // newline to the next one: "A\nB\nC" gives "B". With no second newline, find gives npos and
    // substr takes the rest.
    const std::size_t first = check.find('\n');
    // A check that says "ok" or anything else throws, so a test never expects a message that the
    // damage did not produce.
    if (!check.starts_with("*** in database main ***") || first == std::string::npos) {
        throw std::runtime_error("the quick check did not find the damage: " + check);
    }
    return check.substr(first + 1, check.find('\n', first + 1) - first - 1);
}

void scribbleSchemaText(const std::filesystem::path& file, const std::string& name) {
    std::string bytes;
    {
        // The whole file is read into a string so that its bytes can be searched like text.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The schema's row holds the type, the name twice, the root page and the statement in a run.
    const std::size_t row = bytes.find("table" + name + name);
    // Searching from row keeps the statement that belongs to the same schema row. A row of npos
    // makes this find npos too, and the check below refuses both cases.
    const std::size_t statement = bytes.find("CREATE TABLE " + name, row);
    if (row == std::string::npos || statement == std::string::npos) {
        throw std::runtime_error("no table " + name + " in the file's schema");
    }
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    const auto overwrite = [&](std::size_t at, std::size_t length) {
        out.seekp(static_cast<std::streamoff>(at));
        const std::string garbage(length, '\xff');
        out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    };
    // The 5 skips the word "table" to reach the first copy of the name.
    overwrite(row + 5, name.size());  // the name the engine quotes
    // The 6 bytes are exactly the word CREATE.
    overwrite(statement, 6);          // CREATE: the statement no longer reads
}

void commitIntoTheLog(const std::filesystem::path& file, const std::string& sql) {
    SqliteConnection db(file.string());
    // With autocheckpoint at 0, no commit below copies the log into the file.
    db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
    // Stops the close from checkpointing and removing the log, so everything sql committed is
    // still in -wal when db goes out of scope.
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.exec(sql);
}

void putForeignLogBeside(const std::filesystem::path& file, const std::filesystem::path& other,
                         const std::string& loggedSql) {
    // Fills other's file with 300 rows of 200 zero-padded digits, so that it has pages to spare
    // before its log is written.
    SqliteConnection(other.string())
        .exec(
            "CREATE TABLE big (text TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO big SELECT printf('%0200d', i) FROM n");
    // The extra table and loggedSql reach only other's log, never its main file.
    commitIntoTheLog(other, "CREATE TABLE extra (id INTEGER PRIMARY KEY, text TEXT);" + loggedSql);
    for (const char* suffix : {"-wal", "-shm"}) {
        // copy_file with default options throws if file already has a -wal or -shm beside it.
        std::filesystem::copy_file(other.string() + suffix, file.string() + suffix);
    }
}

void putIntoTheLogOfANewFile(const std::filesystem::path& shop, const std::filesystem::path& file) {
    SqliteConnection source(shop.string(), SqliteConnection::Mode::readOnly);
    SqliteConnection target(file.string());
    // WAL is set before the backup, so the pages the backup writes go into the log, and with no
    // checkpoint on close they stay there.
    target.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
    sqlite3_db_config(target.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    // On failure the message is on the target's handle, not on the source's.
    if (copy == nullptr) throw std::runtime_error(sqlite3_errmsg(target.handle()));
    // A count of -1 copies every page in one step; only SQLITE_DONE means the copy is whole.
    // finish runs before the check, so the backup handle is released either way.
    const int stepped = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE) throw std::runtime_error(sqlite3_errstr(stepped));
}

void checkpointHalfWay(const std::filesystem::path& file, std::uint32_t lastPage) {
    std::map<std::uint32_t, std::vector<unsigned char>> pending;
    std::map<std::uint32_t, std::vector<unsigned char>> committed;
    const std::uint32_t pageSize = WalFrames::read(
        file.string(),
        [&](std::uint32_t page, const unsigned char* bytes, std::size_t size) {
            // A later frame of the same page replaces the earlier one, so each page keeps its last
            // copy; pages above lastPage are skipped.
            if (page <= lastPage) pending[page].assign(bytes, bytes + size);
        },
        [&](std::uint32_t) {
            // Frames gathered after the last call of this callback are never moved here, so they
            // are not written.
            for (auto& [page, bytes] : pending) committed[page] = std::move(bytes);
            pending.clear();
        });
    // A page size of 0 from the reader is taken to mean there is no log to read.
    if (pageSize == 0) throw std::runtime_error("no log beside " + file.string());
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // std::map goes in ascending page order, so pages are written lowest first.
    for (const auto& [page, bytes] : committed) {
        // The page number is widened before the multiply, so the byte offset is not computed in 32
        // bits.
        out.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A stream's failure state sticks, so this one check after the loop catches any seek or write
    // that failed.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace kavro::test
