#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kavro::test {

// The files inside the folder that this process still holds open although they were deleted (or
// replaced) since it opened them, as /proc/self/fd shows them: "…/kavro.db (deleted)".
std::vector<std::string> deletedFilesHeldOpen(const std::filesystem::path& folder);

}  // namespace kavro::test
