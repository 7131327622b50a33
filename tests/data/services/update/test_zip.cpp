/*
 * Builds zip archives byte by byte for update tests, including archives a real zipper would not
 * produce. file(), deflated(), folder() and symlink() each append an entry, and madeOn() and
 * declaring() alter the entry added last. bytes() writes each entry's local header and data, then
 * the central directory, then the end record. The CRC and declared size always describe the
 * uncompressed content, while the written size is that of the stored bytes.
 */
#include "test_zip.h"

#include <array>
#include <stdexcept>

#include <zlib.h>

namespace kavro::test {

namespace {

std::uint32_t crc32(const QByteArray& data) {
    // The table for the reflected CRC-32 polynomial that zip uses is built once, on the first
    // call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : data) c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes value little-endian in width bytes, as zip fields require; any bits above width bytes are
// dropped.
void put(QByteArray& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Raw deflate data, as zip entries hold it.
QByteArray deflate(const QByteArray& data) {
    z_stream stream{};
    // Negative window bits give raw deflate with no zlib header or trailer, which is the form a
    // zip entry holds.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound sizes the buffer so that one Z_FINISH call can finish the stream. Anything
    // other than Z_STREAM_END is therefore treated as failure.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = ::deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(static_cast<qsizetype>(stream.total_out));
    return out;
}

}  // namespace

// The trailing slash marks a directory entry in zip, and the mode carries the Unix directory type
// bits.
TestZip& TestZip::folder(const std::string& name) { return file(name + "/", {}, 040755); }

TestZip& TestZip::file(const std::string& name, const QByteArray& content, std::uint32_t mode) {
    entries_.push_back({name, content, mode, crc32(content), static_cast<std::uint32_t>(content.size())});
    return *this;
}

TestZip& TestZip::deflated(const std::string& name, const QByteArray& content, std::uint32_t mode) {
    entries_.push_back(
        {name, deflate(content), mode, crc32(content), static_cast<std::uint32_t>(content.size()), true});
    return *this;
}

TestZip& TestZip::symlink(const std::string& name, const std::string& target) {
    // A zip symlink is stored as an entry whose content is the target path, with the Unix symlink
    // type bits in its mode.
    return file(name, QByteArray::fromStdString(target), 0120777);
}

TestZip& TestZip::madeOn(Host host) {
    // Changes the entry added last, so it must follow a call that adds one.
    entries_.back().host = host;
    return *this;
}

TestZip& TestZip::declaring(std::uint32_t size) {
    // Overrides only the declared uncompressed size. The written bytes and CRC stay as they were,
    // so a test can declare a size that does not match the content.
    entries_.back().size = size;
    return *this;
}

QByteArray TestZip::bytes() const {
    QByteArray out;
    QByteArray directory;
    for (const Entry& entry : entries_) {
        // The local header's offset is taken before it is written, because the central directory
        // entry must point at it.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = entry.crc;
        const auto written = static_cast<std::uint32_t>(entry.content.size());
        const std::uint32_t size = entry.size;
        // Zip method 8 is deflate and 0 is stored.
        const std::uint32_t method = entry.deflated ? 8 : 0;
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());
        put(out, 0x04034b50, 4);
        put(out, 20, 2);
        put(out, 0, 2);
        put(out, method, 2);
        put(out, 0, 2);
        put(out, 0x21, 2);  // 1980-01-01
        put(out, crc, 4);
        put(out, written, 4);
        put(out, size, 4);
        put(out, nameLength, 2);
        put(out, 0, 2);
        out.append(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        out.append(entry.content);

        put(directory, 0x02014b50, 4);
        // The host system goes in the high byte of "version made by", beside version 20.
        put(directory, (entry.host << 8) | 20u, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, method, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, crc, 4);
        put(directory, written, 4);
        put(directory, size, 4);
        put(directory, nameLength, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        // The Unix mode goes in the high 16 bits of the external attributes, where readers look
        // for it when the host byte names Unix.
        put(directory, entry.mode << 16, 4);
        put(directory, offset, 4);
        directory.append(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
    }
    // The central directory follows all entries. The end record then gives the entry count, twice,
    // and the directory's size and offset.
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out.append(directory);
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, static_cast<std::uint32_t>(entries_.size()), 2);
    put(out, static_cast<std::uint32_t>(entries_.size()), 2);
    put(out, static_cast<std::uint32_t>(directory.size()), 4);
    put(out, directoryOffset, 4);
    put(out, 0, 2);
    return out;
}

}  // namespace kavro::test
