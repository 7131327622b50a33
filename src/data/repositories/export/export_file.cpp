/*
 * Writes export files so that the target's name only ever holds a complete text. The text first
 * goes to a sibling file with the ".tmp" suffix, is forced to disk and is then renamed over the
 * target. removeUnfinishedExports later deletes such siblings left by a stopped run, picking them
 * by a digit pattern. Every failure surfaces as std::filesystem::filesystem_error carrying errno.
 */
#include "data/repositories/export/export_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kavro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnfinishedSuffix = ".tmp";

// The error code is taken from errno at the throw, so a caller that cleaned up first must put the
// original errno back before calling.
[[noreturn]] void failWith(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// The lengths must be equal; a '#' takes one ASCII digit and any other character must match
// exactly, so "sales-2026-03-05.csv" matches "sales-####-##-##.csv" and "sales-2026-3-05.csv" does
// not.
bool matches(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] == '#' ? (name[i] < '0' || name[i] > '9') : name[i] != pattern[i]) return false;
    }
    return true;
}

}  // namespace

fs::path exportsFolder(const std::string& databaseDirectory) {
    const fs::path folder = fs::path(databaseDirectory) / "exports";
    fs::create_directories(folder);
    return folder;
}

void replaceFileWith(const fs::path& target, const std::string& text) {
    fs::path temp = target;
    temp += kUnfinishedSuffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failWith("cannot create the export file", temp);
    // Restores errno after close and remove, so the thrown error reports the failed write rather
    // than the cleanup.
    const auto discard = [&](const char* what) {
        const int saved = errno;
        ::close(fd);
        std::error_code ignored;
        fs::remove(temp, ignored);
        errno = saved;
        failWith(what, temp);
    };
    const char* data = text.data();
    std::size_t left = text.size();
    // A write may take fewer bytes than asked, so the loop advances by what was written and
    // retries after EINTR; an empty text skips the loop and leaves an empty file.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            discard("cannot write the export file");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) discard("cannot write the export file to disk");
    // Handled apart from discard, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int saved = errno;
        std::error_code ignored;
        fs::remove(temp, ignored);
        errno = saved;
        failWith("cannot write the export file", temp);
    }
    std::error_code renamed;
    fs::rename(temp, target, renamed);
    if (renamed) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw fs::filesystem_error("cannot put the export file in place", temp, target, renamed);
    }
}

void removeUnfinishedExports(const fs::path& folder, std::string_view targetPattern) {
    std::error_code ignored;
    // A missing or unreadable folder gives an empty iteration instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        // The ".tmp" is cut off before matching: "sales-2026-03-05.csv.tmp" is removed, while
        // "notes.csv.tmp" stays.
        if (name.ends_with(kUnfinishedSuffix) &&
            matches(std::string_view(name).substr(0, name.size() - kUnfinishedSuffix.size()), targetPattern)) {
            fs::remove(entry.path(), ignored);
        }
    }
}

}  // namespace kavro
