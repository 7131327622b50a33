#include "data/db/unchangeable_mark.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace kavro {

bool markedUnchangeable(const std::filesystem::path& path) {
#if defined(__linux__)
    // Non-blocking, so that a named pipe in the file's place does not hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;  // the kernel reads and writes an int, whatever the request's type says
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read && (flags & FS_IMMUTABLE_FL) != 0;
#else
    (void)path;
    return false;
#endif
}

std::string liftingTheMark(const std::filesystem::path& path) {
    std::string shown = path.string();
    // Quoted for the shell unless it is made of characters the shell takes as they are: ASCII
    // letters, digits and a few marks, and every letter beyond ASCII.
    const bool plain = !shown.empty() && std::all_of(shown.begin(), shown.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || std::isalnum(byte) != 0 || std::string_view("/._-+").find(c) != std::string_view::npos;
    });
    if (!plain) {
        std::string quoted = "'";
        for (const char c : shown) {
            if (c == '\'') {
                quoted += "'\\''";
            } else {
                quoted += c;
            }
        }
        shown = quoted + "'";
    }
    return "Снять отметку может только администратор компьютера, например командой «chattr -i " + shown + "»";
}

}  // namespace kavro
