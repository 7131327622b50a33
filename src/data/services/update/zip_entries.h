#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kavro {

// The entries of a zip file as its central directory lists them, read without unpacking, so that
// a package can be refused before any of it reaches the disk.
class ZipEntries {
public:
    struct Entry {
        std::string name;
        // The name ends with "/".
        bool folder = false;
        // The entry's mode names something other than a plain file or folder (a link, a device, a
        // pipe, a socket), or a kind its name contradicts. Unpacking tools read that mode from
        // archives of many systems, so it counts whatever system the archive says made it.
        bool special = false;
        bool executable = false;
        bool encrypted = false;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t localHeaderOffset = 0;
    };

    static constexpr std::uint16_t stored = 0;
    static constexpr std::uint16_t deflated = 8;

    // Refuses with a Russian sentence when the file is not a readable zip.
    static std::vector<Entry> list(const std::filesystem::path& zip);
    // Whether the name stays inside the folder it is unpacked into: relative, no "..", no backslash.
    static bool staysInside(const std::string& name);
};

}  // namespace kavro
