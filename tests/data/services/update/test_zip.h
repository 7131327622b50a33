#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace kavro::test {

// A zip archive built in memory, so a test can make packages of any shape, hostile ones included.
// Entries are stored uncompressed unless deflated, and marked as made on Unix unless said otherwise.
class TestZip {
public:
    // Systems an archive may say it was made on, as the "version made by" field numbers them.
    enum Host : unsigned { msdos = 0, vms = 2, unixSystem = 3, atari = 5, beos = 16, atheos = 30 };

    // A folder entry; the name gets its trailing "/".
    TestZip& folder(const std::string& name);
    TestZip& file(const std::string& name, const QByteArray& content, std::uint32_t mode = 0100644);
    TestZip& deflated(const std::string& name, const QByteArray& content, std::uint32_t mode = 0100644);
    TestZip& symlink(const std::string& name, const std::string& target);
    // The last entry as made on another system.
    TestZip& madeOn(Host host);
    // The last entry declaring another unpacked size than its data's.
    TestZip& declaring(std::uint32_t size);
    QByteArray bytes() const;

private:
    struct Entry {
        std::string name;
        QByteArray content;  // as written: compressed for a deflated entry
        std::uint32_t mode;
        std::uint32_t crc;
        std::uint32_t size;
        bool deflated = false;
        Host host = unixSystem;
    };
    std::vector<Entry> entries_;
};

}  // namespace kavro::test
