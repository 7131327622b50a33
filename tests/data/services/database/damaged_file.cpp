#include "data/services/database/damaged_file.h"

#include <cstdint>
#include <fstream>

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

}  // namespace kavro::test
