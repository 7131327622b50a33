#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "core/time/period.h"

namespace kavro {

// One backup file in the backups folder; immutable.
class BackupFile {
public:
    BackupFile(std::string path, Instant modified, std::int64_t size)
        : path_(std::move(path)), modified_(modified), size_(size) {}

    const std::string& path() const { return path_; }
    Instant modified() const { return modified_; }
    std::int64_t size() const { return size_; }
    // The file name without its folder.
    std::string name() const { return std::filesystem::path(path_).filename().string(); }

    friend bool operator==(const BackupFile&, const BackupFile&) = default;

private:
    std::string path_;
    Instant modified_;
    std::int64_t size_;
};

}  // namespace kavro
