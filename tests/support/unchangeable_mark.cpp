/*
 * Sets and lifts the Linux immutable file attribute through the FS_IOC_GETFLAGS and
 * FS_IOC_SETFLAGS ioctls. The mark object sets it on construction and lifts it on destruction,
 * ignoring errors there. whyNotMarkable tries both on a probe file in the folder and removes the
 * probe, so a test can find out beforehand whether marking would throw.
 */
#include "support/unchangeable_mark.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kavro::test {

namespace {

// Sets or lifts the immutable attribute; the error when the system refuses.
std::error_code setMark(const std::filesystem::path& path, bool on) {
    // Read-only is enough for the ioctls; O_NONBLOCK keeps the open from waiting on special files,
    // and a folder opens this way too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {errno, std::generic_category()};
    int flags = 0;
    std::error_code error;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error.assign(errno, std::generic_category());
    } else {
        // Reading the flags first and changing only the immutable bit keeps every other attribute
        // as it was.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error.assign(errno, std::generic_category());
    }
    ::close(fd);
    // The descriptor is closed whether or not either ioctl failed.
    return error;
}

}  // namespace

UnchangeableMark::UnchangeableMark(std::filesystem::path path) : path_(std::move(path)) {
    if (const std::error_code error = setMark(path_, true)) {
        throw std::system_error(error, "cannot mark " + path_.string() + " unchangeable");
    }
}

UnchangeableMark::~UnchangeableMark() { setMark(path_, false); }

std::string UnchangeableMark::whyNotMarkable(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / ".unchangeable-probe";
    std::ofstream(probe) << "probe";
    const std::error_code error = setMark(probe, true);
    // Lifted even when setting failed, so the probe can always be removed.
    setMark(probe, false);
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    // An empty string means the probe took the mark.
    if (!error) return {};
    return "the file system of " + folder.string() +
           " keeps no unchangeable mark, or this user may not set one (chattr +i): " + error.message();
}

}  // namespace kavro::test
