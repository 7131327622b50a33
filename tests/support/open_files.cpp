/*
 * Finds the files under a folder that this process still holds open after they were deleted, by
 * reading the link target of each entry in /proc/self/fd.
 */
#include "support/open_files.h"

#include <system_error>

namespace kavro::test {

std::vector<std::string> deletedFilesHeldOpen(const std::filesystem::path& folder) {
    // The trailing slash keeps a sibling folder whose name merely starts with the same text from
    // matching.
    const std::string inside = folder.string() + "/";
    std::vector<std::string> deleted;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;  // the descriptor the listing itself used is closed by now
        const std::string target = std::filesystem::read_symlink(entry.path(), gone).string();
        // The kernel adds " (deleted)" to the link target of a file that has been unlinked. A link
        // that can no longer be read is skipped.
        if (!gone && target.starts_with(inside) && target.ends_with(" (deleted)")) deleted.push_back(target);
    }
    return deleted;
}

}  // namespace kavro::test
