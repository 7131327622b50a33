/*
 * Checks before the self-update writes that a file system will keep its reserve. It adds the bytes
 * to be written to the reserve and compares the sum with the space available, throwing `refusal`
 * when it falls short.
 */
#include "data/services/update/disk_room.h"

#include <limits>
#include <system_error>

#include "core/errors/format_exception.h"

namespace kavro {

void DiskRoom::require(const std::filesystem::path& folder, std::uint64_t bytes, std::uint64_t keepFree) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    // A failed query, or an all-ones "available", gives no number to compare, so the write goes
    // ahead.
    if (error || space.available == static_cast<std::uintmax_t>(-1)) return;
    // The sum saturates instead of wrapping, so a huge `keepFree` cannot wrap round to a small
    // need.
    const std::uint64_t wanted = bytes > std::numeric_limits<std::uint64_t>::max() - keepFree
                                     ? std::numeric_limits<std::uint64_t>::max()
                                     : bytes + keepFree;
    if (space.available < wanted) throw FormatException(refusal);
}

}  // namespace kavro
