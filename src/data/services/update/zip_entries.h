#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kavro {

// The entries of a zip file as its central directory lists them, read without unpacking, so that
// a package can be refused before any of it reaches the disk.
class ZipEntries {
public:
    struct Entry {
        std::string name;
        bool symlink = false;
    };

    // Refuses with a Russian sentence when the file is not a readable zip.
    static std::vector<Entry> list(const std::filesystem::path& zip);
    // Whether the name stays inside the folder it is unpacked into: relative, no "..", no backslash.
    static bool staysInside(const std::string& name);
};

}  // namespace kavro
