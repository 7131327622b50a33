/*
 * Reads a zip file's central directory without unpacking anything. list scans backwards from the
 * file's end for the end record, takes the entry count, size and offset of the directory from it,
 * then walks the 46-byte headers one after another, turning each into an Entry. Any zip64 marker,
 * wrong signature or field reaching past the data is refused with a FormatException. staysInside
 * is a separate, purely textual check on one name.
 */
#include "data/services/update/zip_entries.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "core/errors/format_exception.h"

namespace kavro {

namespace {

// Signatures of the zip end record and of each central directory header, and the fixed sizes of
// both records before their variable-length fields.
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEntryHeaderSize = 46;
// The Unix mode's file-type bits, their values for a plain file and a folder, and the execute bits
// of owner, group and others.
constexpr std::uint32_t kFileTypeMask = 0170000;
constexpr std::uint32_t kFileType = 0100000;
constexpr std::uint32_t kFolderType = 0040000;
constexpr std::uint32_t kExecutableBits = 0111;
constexpr std::uint32_t kEncryptedFlag = 1;
// Sizes and offsets of this value stand for ones kept in a zip64 record.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// Assembles width bytes from `at` as a little-endian number, reading from the far end: bytes 50 4B
// 05 06 give 0x06054B50. The caller keeps at + width within bytes.
std::uint32_t little(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

[[noreturn]] void unreadable() { throw FormatException("Архив обновления повреждён"); }

}  // namespace

std::vector<ZipEntries::Entry> ZipEntries::list(const std::filesystem::path& zip) {
    std::ifstream in(zip, std::ios::binary);
    if (!in) unreadable();
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<std::size_t>(in.tellg());
    if (fileSize < kEndRecordSize) unreadable();
    // The end record sits in the last 22 bytes plus a comment of at most 64 KB.
    const std::size_t tailSize = std::min<std::size_t>(fileSize, kEndRecordSize + 0xFFFF);
    std::string tail(tailSize, '\0');
    in.seekg(static_cast<std::streamoff>(fileSize - tailSize));
    in.read(tail.data(), static_cast<std::streamsize>(tailSize));
    std::size_t end = std::string::npos;
    // Starts at the last place a whole 22-byte record fits and goes down, so the record nearest
    // the end wins; a 100-byte file is scanned from 78 down to 0.
    for (std::size_t at = tailSize - kEndRecordSize + 1; at-- > 0;) {
        if (little(tail, at, 4) == kEndOfDirectory) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) unreadable();
    // Inside the end record, the entry count sits at 10, the directory size at 12 and its offset
    // at 16.
    const std::uint32_t count = little(tail, end + 10, 2);
    const std::uint32_t directorySize = little(tail, end + 12, 4);
    const std::uint32_t directoryOffset = little(tail, end + 16, 4);
    // Zip64 archives mark these fields as 0xFFFF...; a package is far smaller than that.
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF ||
        static_cast<std::uint64_t>(directoryOffset) + directorySize > fileSize) {
        unreadable();
    }

    std::string directory(directorySize, '\0');
    in.seekg(directoryOffset);
    in.read(directory.data(), static_cast<std::streamsize>(directorySize));
    // A short read fails the stream, so a directory cut off by the end of the file is refused
    // here.
    if (!in) unreadable();
    std::vector<Entry> entries;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each header must fit whole and begin with its signature, so a count larger than the
        // directory holds stops here instead of reading past it.
        if (at + kEntryHeaderSize > directory.size() || little(directory, at, 4) != kDirectoryEntry) unreadable();
        const std::uint32_t flags = little(directory, at + 8, 2);
        const std::uint32_t method = little(directory, at + 10, 2);
        const std::uint32_t crc = little(directory, at + 16, 4);
        const std::uint32_t compressedSize = little(directory, at + 20, 4);
        const std::uint32_t size = little(directory, at + 24, 4);
        const std::size_t nameLength = little(directory, at + 28, 2);
        const std::size_t extraLength = little(directory, at + 30, 2);
        const std::size_t commentLength = little(directory, at + 32, 2);
        const std::uint32_t attributes = little(directory, at + 38, 4);
        const std::uint32_t offset = little(directory, at + 42, 4);
        // Only the name must fit here; the extra and comment lengths just move `at`, and the next
        // header's check catches an overrun.
        if (at + kEntryHeaderSize + nameLength > directory.size()) unreadable();
        // Refuses entries whose 32-bit fields defer to a zip64 record, so every size and offset
        // kept is the real one.
        if (compressedSize == kZip64Marker || size == kZip64Marker || offset == kZip64Marker) unreadable();
        Entry entry;
        entry.name = directory.substr(at + kEntryHeaderSize, nameLength);
        entry.folder = !entry.name.empty() && entry.name.back() == '/';
        // The upper half of the attributes is a Unix mode, or 0 where the archive gives none.
        const std::uint32_t mode = attributes >> 16;
        const std::uint32_t type = mode & kFileTypeMask;
        // Mode 0120777 has type 0120000, neither plain file nor folder, so it is special; a name
        // ending in '/' with type 0100000 is special as well.
        entry.special = type != 0 && type != (entry.folder ? kFolderType : kFileType);
        entry.executable = !entry.folder && (mode & kExecutableBits) != 0;
        entry.encrypted = (flags & kEncryptedFlag) != 0;
        entry.method = static_cast<std::uint16_t>(method);
        entry.crc = crc;
        entry.compressedSize = compressedSize;
        entry.size = size;
        entry.localHeaderOffset = offset;
        entries.push_back(std::move(entry));
        at += kEntryHeaderSize + nameLength + extraLength + commentLength;
    }
    return entries;
}

// Refuses empty and absolute names, any backslash or NUL, and a drive-like second character as in
// "C:x".
bool ZipEntries::staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || (name.size() > 1 && name[1] == ':')) {
        return false;
    }
    // Splits on '/' and refuses a part that is exactly "..": "a/../b" fails on its second part,
    // while "a/...b" and "./a" pass.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace kavro
