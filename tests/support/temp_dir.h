#pragma once

#include <filesystem>
#include <string>

namespace kavro::test {

// A fresh folder under the system temporary directory, named from the prefix ("kavro-test-3fQz1a"),
// removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "kavro-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the object's lifetime (TZ, HOME, ...), restoring it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace kavro::test
