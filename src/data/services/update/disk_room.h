#pragma once

#include <cstdint>
#include <filesystem>

namespace kavro {

// The free space the self-update may use: what it writes must leave room for the shop's database.
class DiskRoom {
public:
    static constexpr const char* refusal = "Недостаточно места на диске для обновления: освободите место и повторите";
    // What the self-update leaves free on a disk, for the database and its journal meanwhile.
    static constexpr std::uint64_t keptFree = std::uint64_t{64} * 1024 * 1024;

    // Refuses with `refusal` when writing `bytes` more into the folder's file system would leave
    // less than `keepFree` bytes free. A file system that cannot tell its free space is not refused
    // here: a write that finds the disk full is.
    static void require(const std::filesystem::path& folder, std::uint64_t bytes, std::uint64_t keepFree);
};

}  // namespace kavro
