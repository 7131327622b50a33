#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kavro {

class SqliteConnection;

// The random number a database file of this program carries in its header (SQLite's application
// id, at bytes 68 to 71 of the first page), given once. The header is on the first page, which a
// log holds whenever a commit grows or shrinks the file or changes its schema: read from the
// log, another number says the log is another file's.
class FileIdentity {
public:
    // The first bytes of a database file's first page, which hold its header.
    struct Header {
        std::uint32_t changeCounter = 0;  // bytes 24 to 27, counted up at every write of the page
        std::uint32_t schemaVersion = 0;  // bytes 60 to 63, "PRAGMA user_version"
        std::uint32_t identity = 0;       // bytes 68 to 71, 0 when the file has none
    };

    // The identity as the connection reads the file, 0 when it has none.
    static std::uint32_t of(SqliteConnection& db);
    // Gives the file a new random identity, when it has none.
    static void giveOne(SqliteConnection& db);

    // The header of the database file at `path` as the file alone holds it; nothing when it has
    // no whole first page's header.
    static std::optional<Header> inFile(const std::string& path);
    // The header of the first page as the file's -wal holds it last among its committed frames
    // (WalFrames); nothing when they hold no first page.
    static std::optional<Header> inLog(const std::string& path);

private:
    static constexpr std::size_t kHeaderSize = 100;
    static Header read(const unsigned char* bytes);
};

}  // namespace kavro
