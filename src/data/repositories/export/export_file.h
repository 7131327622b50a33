#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kavro {

// The folder "exports" inside the folder of the database file, made with any missing parents.
std::filesystem::path exportsFolder(const std::string& databaseDirectory);

// Writes the text to a temporary file beside the target, forces it to disk and renames it over the
// target, so that a full disk or a crash never leaves a cut-off file under the target's name; a
// failure leaves any earlier file as it was and throws std::filesystem::filesystem_error.
void replaceFileWith(const std::filesystem::path& target, const std::string& text);

// Removes from the folder the temporary files that replaceFileWith left, cut off by a stopped
// program, for the targets named like the pattern, where each '#' stands for one digit
// ("sales-####-##-##.csv"); other files stay. Exports of one kind run one at a time, so any such
// file found when the next one starts is a leftover.
void removeUnfinishedExports(const std::filesystem::path& folder, std::string_view targetPattern);

}  // namespace kavro
