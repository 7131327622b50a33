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
    // The log: a header of 32 bytes (its page size at 8, its salt at 16), then frames of a 24-byte
    // header (the page's number at 0, the salt at 8) and the page. Frames of an earlier run of the
    // log, left behind a shorter later one, carry another salt and end the run.
    std::ifstream in(path + "-wal", std::ios::binary);
    std::vector<unsigned char> logHeader(32);
    if (!readBytes(in, logHeader)) return std::nullopt;
    const std::uint32_t pageSize = bigEndian(logHeader.data() + 8);
    if (pageSize < 512 || pageSize > 65536) return std::nullopt;
    std::vector<unsigned char> frame(24 + pageSize);
    std::optional<Header> last;
    while (readBytes(in, frame)) {
        if (!std::equal(frame.begin() + 8, frame.begin() + 16, logHeader.begin() + 16)) break;
        if (bigEndian(frame.data()) == 1) last = read(frame.data() + 24);
    }
    return last;
}

}  // namespace kavro
