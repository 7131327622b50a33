#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace kavro::test {

// A zip archive built in memory with stored (uncompressed) entries, so a test can make packages of
// any shape, hostile ones included.
class TestZip {
public:
    // A folder entry; the name gets its trailing "/".
    TestZip& folder(const std::string& name);
    TestZip& file(const std::string& name, const QByteArray& content, std::uint32_t mode = 0100644);
    TestZip& symlink(const std::string& name, const std::string& target);
    QByteArray bytes() const;

private:
    struct Entry {
        std::string name;
        QByteArray content;
        std::uint32_t mode;
    };
    std::vector<Entry> entries_;
};

}  // namespace kavro::test
