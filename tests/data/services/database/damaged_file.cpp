#include "data/services/database/damaged_file.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sqlite3.h>

#include "data/db/sqlite_connection.h"

namespace kavro::test {

void scribbleRootPage(const std::filesystem::path& file, const std::string& name) {
    std::int64_t root = 0;
    std::int64_t pageSize = 0;
    {
        SqliteConnection db(file.string(), SqliteConnection::Mode::readOnly);
        root = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {name}).integer();
        pageSize = db.scalar("PRAGMA page_size").integer();
    }
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp((root - 1) * pageSize);
    const std::string garbage(64, '\x5a');
    out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

void scribbleSchemaText(const std::filesystem::path& file, const std::string& name) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string statement = "CREATE TABLE " + name;
    const std::size_t at = bytes.find(statement);
    if (at == std::string::npos) throw std::runtime_error("no CREATE TABLE " + name + " in the file");
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(at));
    const std::string garbage(6, '\xff');  // in place of CREATE
    out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

void commitIntoTheLog(const std::filesystem::path& file, const std::string& sql) {
    SqliteConnection db(file.string());
    db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.exec(sql);
}

}  // namespace kavro::test
