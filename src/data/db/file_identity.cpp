/*
 * Reads and sets the application id through SQLite. It reads the header fields from the file's
 * first 100 bytes, or from the first page's frames in its -wal.
 */
#include "data/db/file_identity.h"

#include <random>

#include "data/db/file_bytes.h"
#include "data/db/sqlite_connection.h"
#include "data/db/wal_frames.h"

namespace kavro {

std::uint32_t FileIdentity::of(SqliteConnection& db) {
    return static_cast<std::uint32_t>(db.scalar("PRAGMA application_id").toInt().value_or(0));
}

void FileIdentity::giveOne(SqliteConnection& db) {
    if (of(db) != 0) return;
    std::random_device source;
    std::uint32_t identity = 0;
    while (identity == 0) identity = static_cast<std::uint32_t>(source());
    // The pragma takes a signed 32-bit number; the text is made here, never taken from outside.
    db.exec("PRAGMA application_id = " + std::to_string(static_cast<std::int32_t>(identity)));
}

FileIdentity::Header FileIdentity::read(const unsigned char* bytes) {
    return {bigEndian32(bytes + 24), bigEndian32(bytes + 60), bigEndian32(bytes + 68)};
}

std::optional<FileIdentity::Header> FileIdentity::inFile(const std::string& path) {
    const std::optional<std::vector<unsigned char>> header = fileBytes(path, 0, kHeaderSize);
    if (!header) return std::nullopt;
    return read(header->data());
}

std::optional<FileIdentity::Header> FileIdentity::inLog(const std::string& path) {
    // A first-page frame counts only once a commit follows it. Each commit callback copies the
    // pending header, so first-page frames after the last commit are dropped.
    std::optional<Header> pending;
    std::optional<Header> committed;
    WalFrames::read(
        path,
        [&](std::uint32_t page, const unsigned char* bytes, std::size_t) {
            if (page == 1) pending = read(bytes);
        },
        [&](std::uint32_t) { committed = pending; });
    return committed;
}

}  // namespace kavro
