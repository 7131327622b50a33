#include "data/db/wal_frames.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "data/db/file_bytes.h"

namespace kavro {

namespace {

std::uint32_t littleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[3]) << 24 | static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[1]) << 8 | static_cast<std::uint32_t>(bytes[0]);
}

bool readBytes(std::ifstream& in, std::vector<unsigned char>& bytes) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::size_t>(in.gcount()) == bytes.size();
}

}  // namespace

std::uint32_t WalFrames::read(const std::string& path, const FrameVisitor& frame, const CommitVisitor& commit) {
    // The log: a header of 32 bytes (its magic, whose last bit tells the byte order of its
    // checksums, its page size at 8, its salt at 16, its checksum at 24), then frames of a 24-byte
    // header (the page's number at 0, the file's size in pages at 4 for the last frame of a commit,
    // the salt at 8, the running checksum at 16) and the page.
    std::ifstream in(path + "-wal", std::ios::binary);
    std::vector<unsigned char> logHeader(32);
    if (!readBytes(in, logHeader)) return 0;
    const std::uint32_t magic = bigEndian32(logHeader.data());
    if ((magic & 0xFFFFFFFEu) != 0x377F0682u) return 0;
    const bool bigEndianSums = (magic & 1u) != 0;
    const std::uint32_t pageSize = bigEndian32(logHeader.data() + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return 0;

    std::uint32_t sum[2] = {0, 0};
    const auto addToSum = [&](const unsigned char* bytes, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const unsigned char* x = bytes + i;
            const std::uint32_t a = bigEndianSums ? bigEndian32(x) : littleEndian32(x);
            const std::uint32_t b = bigEndianSums ? bigEndian32(x + 4) : littleEndian32(x + 4);
            sum[0] += a + sum[1];
            sum[1] += b + sum[0];
        }
    };
    addToSum(logHeader.data(), 24);
    if (sum[0] != bigEndian32(logHeader.data() + 24) || sum[1] != bigEndian32(logHeader.data() + 28)) return 0;

    std::vector<unsigned char> bytes(24 + pageSize);
    while (readBytes(in, bytes)) {
        if (!std::equal(bytes.begin() + 8, bytes.begin() + 16, logHeader.begin() + 16)) break;
        addToSum(bytes.data(), 8);
        addToSum(bytes.data() + 24, pageSize);
        if (sum[0] != bigEndian32(bytes.data() + 16) || sum[1] != bigEndian32(bytes.data() + 20)) break;
        frame(bigEndian32(bytes.data()), bytes.data() + 24, pageSize);
        if (const std::uint32_t pages = bigEndian32(bytes.data() + 4); pages != 0) commit(pages);
    }
    return pageSize;
}

}  // namespace kavro
