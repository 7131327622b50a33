#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>

#include "data/services/update/disk_room.h"

namespace kavro {

// Unpacks an update package into a folder of its own, writing nothing but plain files and folders
// and never more than the archive declares: every entry is checked before the first byte is
// written, and each file's data must inflate to exactly its declared size and checksum. Unpacking
// tools write whatever the data inflates to and may stop to ask questions on a terminal; this
// never does either. Refusals are Russian sentences.
class ZipUnpacker {
public:
    struct Limits {
        // The declared sizes of all entries together, about four times a genuine package's; a
        // larger package is refused before anything is written.
        std::uint64_t maxUnpackedBytes = std::uint64_t{768} * 1024 * 1024;
        // The room the unpacked files must leave free on their disk.
        std::uint64_t keepFreeBytes = DiskRoom::keptFree;
        // The whole unpacking, from its start.
        std::chrono::milliseconds timeout{std::chrono::minutes(3)};
    };

    // Unpacks into `into`, an empty folder; `stop` ends the work early (the program is closing).
    static void unpack(const std::filesystem::path& zip, const std::filesystem::path& into, const Limits& limits,
                       std::stop_token stop = {});
    // Refuses a tree holding anything but plain files and folders: a link, a device, a pipe, a
    // socket, or a file that has other names (a hard link may lead anywhere on the disk).
    static void checkTree(const std::filesystem::path& folder);
    // The Russian refusal for a system error met while writing the unpacked files: the system's
    // own text is English, so each error a write can meet gets its sentence here.
    static std::string failureText(int error);
};

}  // namespace kavro
