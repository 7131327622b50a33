#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavro {

// Reading a database file or its -wal byte for byte, beside SQLite.

// Numbers as those files store them, most significant byte first.
inline std::uint16_t bigEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline std::uint32_t bigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// The `size` bytes of the file at `path` from `offset`; nothing when the file is missing or shorter.
std::optional<std::vector<unsigned char>> fileBytes(const std::string& path, std::uint64_t offset, std::size_t size);

}  // namespace kavro
