#pragma once

#include <filesystem>
#include <string>

namespace kavro::test {

// Marks a file or folder unchangeable ("chattr +i") for as long as it lives, as its owner or the
// computer's administrator may have done to a shop's files, and lifts the mark at its end, without
// which the temporary folder could not be removed. Marking takes a file system that keeps the
// attribute and the right to set it (root's): whyNotMarkable tells, for a test to skip with.
class UnchangeableMark {
public:
    // Throws std::system_error when the mark cannot be set.
    explicit UnchangeableMark(std::filesystem::path path);
    ~UnchangeableMark();
    UnchangeableMark(const UnchangeableMark&) = delete;
    UnchangeableMark& operator=(const UnchangeableMark&) = delete;

    // Empty when a file made in the folder can be marked, else why not.
    static std::string whyNotMarkable(const std::filesystem::path& folder);

private:
    std::filesystem::path path_;
};

}  // namespace kavro::test
