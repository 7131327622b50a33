#include "data/db/file_identity.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <vector>

#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

std::uint32_t bigEndian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint32_t littleEndian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[3]) << 24 | static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[1]) << 8 | static_cast<std::uint32_t>(bytes[0]);
}

bool readBytes(std::ifstream& in, std::vector<unsigned char>& bytes) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::size_t>(in.gcount()) == bytes.size();
}

}  // namespace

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
    return {bigEndian(bytes + 24), bigEndian(bytes + 60), bigEndian(bytes + 68)};
}

std::optional<FileIdentity::Header> FileIdentity::inFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> header(kHeaderSize);
    if (!readBytes(in, header)) return std::nullopt;
    return read(header.data());
}

std::optional<FileIdentity::Header> FileIdentity::inLog(const std::string& path) {
    // The log: a header of 32 bytes (its magic, whose last bit tells the byte order of its
    // checksums, its page size at 8, its salt at 16, its checksum at 24), then frames of a 24-byte
    // header (the page's number at 0, the file's size in pages at 4 for the last frame of a commit,
    // the salt at 8, the running checksum at 16) and the page. A frame counts as SQLite counts it:
    // its salt the log's own and its checksum right; frames of an earlier run of the log, left
    // behind a shorter later one, a torn write and a commit under way when the program stopped
    // end what counts, so only committed first pages are read.
    std::ifstream in(path + "-wal", std::ios::binary);
    std::vector<unsigned char> logHeader(32);
    if (!readBytes(in, logHeader)) return std::nullopt;
    const std::uint32_t magic = bigEndian(logHeader.data());
    if ((magic & 0xFFFFFFFEu) != 0x377F0682u) return std::nullopt;
    const bool bigEndianSums = (magic & 1u) != 0;
    const std::uint32_t pageSize = bigEndian(logHeader.data() + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;

    std::uint32_t sum[2] = {0, 0};
    const auto addToSum = [&](const unsigned char* bytes, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const unsigned char* x = bytes + i;
            const std::uint32_t a = bigEndianSums ? bigEndian(x) : littleEndian(x);
            const std::uint32_t b = bigEndianSums ? bigEndian(x + 4) : littleEndian(x + 4);
            sum[0] += a + sum[1];
            sum[1] += b + sum[0];
        }
    };
    addToSum(logHeader.data(), 24);
    if (sum[0] != bigEndian(logHeader.data() + 24) || sum[1] != bigEndian(logHeader.data() + 28)) return std::nullopt;

    std::vector<unsigned char> frame(24 + pageSize);
    std::optional<Header> pending;
    std::optional<Header> committed;
    while (readBytes(in, frame)) {
        if (!std::equal(frame.begin() + 8, frame.begin() + 16, logHeader.begin() + 16)) break;
        addToSum(frame.data(), 8);
        addToSum(frame.data() + 24, pageSize);
        if (sum[0] != bigEndian(frame.data() + 16) || sum[1] != bigEndian(frame.data() + 20)) break;
        if (bigEndian(frame.data()) == 1) pending = read(frame.data() + 24);
        if (bigEndian(frame.data() + 4) != 0) committed = pending;
    }
    return committed;
}

}  // namespace kavro
