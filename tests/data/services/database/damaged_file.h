#pragma once

#include <filesystem>
#include <string>

namespace kavro::test {

// Overwrites the first bytes of the page that roots the named table or index of a closed database
// file, as a failing disk or a stray write would: "PRAGMA quick_check" then reports the damage,
// and reading that table fails, while the rest of the file reads as before.
void scribbleRootPage(const std::filesystem::path& file, const std::string& name);

}  // namespace kavro::test
