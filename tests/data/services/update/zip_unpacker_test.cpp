/*
 * Tests the update archive unpacker in temporary folders. checkTree must accept a tree of plain
 * files and folders and refuse links, hard links and pipes with a FormatException. unpack must
 * restore each file's content, keep execute bits but drop set-user-id, and refuse names the file
 * system cannot hold or a disk that fills. Archives are built in memory by TestZip and written out
 * with write, and refusalOf turns each outcome into text so every case compares strings.
 */
#include "data/services/update/zip_unpacker.h"

#include <QFile>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/errors/format_exception.h"
#include "data/services/update/disk_room.h"
#include "support/temp_dir.h"
#include "test_zip.h"

namespace kavro::test {
namespace {

namespace fs = std::filesystem;

// ASSERT_TRUE in a void helper returns from this helper only, so a failed open marks the test
// failed while the caller carries on.
void write(const fs::path& file, const QByteArray& bytes) {
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// The refusal's text, or "(passed)".
std::string refusalOf(const std::function<void()>& step) {
    // Only FormatException is caught; any other exception reaches gtest and fails the test instead
    // of passing as a refusal.
    try {
        step();
    } catch (const FormatException& e) {
        return e.what();
    }
    return "(passed)";
}

TEST(ZipUnpackerTest, TheUnpackedTreeHoldsOnlyPlainFilesAndFolders) {
    // The refusal names the entry by its path inside the tree, so every row places its item at the
    // same path x.
    const std::string refused = "Архив обновления содержит ссылку или особый файл: Kavro.app/Contents/x";
    struct Row {
        const char* name;
        // Puts one thing at Kavro.app/Contents/x beside a plain file; the outside folder is at hand.
        std::function<void(const fs::path& x, const fs::path& outside)> place;
        std::string expected;
    };
    // A hard link to an outside file is a regular file by type, so refusing it shows the check
    // does not go by file type alone.
    const std::vector<Row> rows = {
        {"plain file", [](const fs::path& x, const fs::path&) { std::ofstream(x) << "x"; }, "(passed)"},
        {"plain folder", [](const fs::path& x, const fs::path&) { fs::create_directory(x); }, "(passed)"},
        {"link to a file", [](const fs::path& x, const fs::path&) { fs::create_symlink("/etc/passwd", x); }, refused},
        {"link to a folder",
         [](const fs::path& x, const fs::path& outside) { fs::create_directory_symlink(outside, x); }, refused},
        {"dangling link", [](const fs::path& x, const fs::path&) { fs::create_symlink("nowhere", x); }, refused},
        {"hard link to a file outside",
         [](const fs::path& x, const fs::path& outside) { fs::create_hard_link(outside / "secret", x); }, refused},
        {"pipe", [](const fs::path& x, const fs::path&) { ASSERT_EQ(::mkfifo(x.c_str(), 0600), 0); }, refused},
    };
    for (const Row& row : rows) {
        // A fresh TempDir per row keeps one row's item out of the next row's tree.
        TempDir dir;
        const fs::path tree = dir.path() / "extracted";
        fs::create_directories(tree / "Kavro.app" / "Contents");
        std::ofstream(tree / "Kavro.app" / "Kavro") << "#!/bin/sh\n";
        fs::create_directories(dir.path() / "outside");
        std::ofstream(dir.path() / "outside" / "secret") << "secret";
        row.place(tree / "Kavro.app" / "Contents" / "x", dir.path() / "outside");
        EXPECT_EQ(refusalOf([&] { ZipUnpacker::checkTree(tree); }), row.expected) << row.name;
    }

    // The tree itself may not be a link either.
    TempDir dir;
    fs::create_directories(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "extracted");
    // The text for a linked root is not pinned down, only that it is refused.
    EXPECT_NE(refusalOf([&] { ZipUnpacker::checkTree(dir.path() / "extracted"); }), "(passed)");
}

TEST(ZipUnpackerTest, FilesComeOutWithTheirContentAndOnlyTheExecutableBit) {
    TempDir dir;
    // The 300000-byte body is compared byte for byte after unpacking, so the whole inflated stream
    // is checked.
    const QByteArray text(300000, 'k');
    write(dir.path() / "p.zip", TestZip()
                                    .folder("Kavro.app")
                                    .deflated("Kavro.app/Kavro", "#!/bin/sh\n", 0104755)  // set-user-id asked for
                                    .deflated("Kavro.app/Resources/text", text)
                                    .file("Kavro.app/empty", {})
                                    .deflated("Kavro.app/empty-deflated", {})
                                    .bytes());
    fs::create_directory(dir.path() / "out");
    ZipUnpacker::unpack(dir.path() / "p.zip", dir.path() / "out", {});
    const fs::path bundle = dir.path() / "out" / "Kavro.app";
    // Mode 0104755 asks for set-user-id on top of 0755; fs::perms::mask includes set_uid, so
    // expecting exactly rwxr-xr-x shows set-user-id is dropped while the execute bits stay.
    EXPECT_EQ(fs::status(bundle / "Kavro").permissions() & fs::perms::mask,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec);
    // This entry is given no mode, so it must come out without owner execute.
    EXPECT_EQ(fs::status(bundle / "Resources" / "text").permissions() & fs::perms::owner_exec, fs::perms::none);
    std::ifstream in(bundle / "Resources" / "text", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text.toStdString());
    // A stored empty entry and a deflated empty entry must both become zero-length files.
    EXPECT_EQ(fs::file_size(bundle / "empty"), 0u);
    EXPECT_EQ(fs::file_size(bundle / "empty-deflated"), 0u);
}

TEST(ZipUnpackerTest, ANameTheSystemCannotHoldIsRefusedInRussian) {
    // A name of 300 letters is longer than any file system here takes for one part of a path.
    const std::string longName(300, 'a');
    // The long part is tried once as the file's own name and once as a folder on its path; both
    // must give the same refusal.
    const struct {
        const char* what;
        TestZip zip;
    } cases[] = {
        {"a file", TestZip().folder("Kavro.app").file("Kavro.app/" + longName, "x")},
        {"a folder", TestZip().folder("Kavro.app").file("Kavro.app/" + longName + "/Kavro", "x")},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write(dir.path() / "p.zip", c.zip.bytes());
        fs::create_directory(dir.path() / "out");
        EXPECT_EQ(refusalOf([&] { ZipUnpacker::unpack(dir.path() / "p.zip", dir.path() / "out", {}); }),
                  "Не удалось распаковать обновление: имя файла в архиве слишком длинное")
            << c.what;
    }
}

TEST(ZipUnpackerTest, ADiskThatFillsEndsTheUnpackingWithARussianRefusal) {
    TempDir dir;
    // The parent writes the archive before any limit is set; a megabyte of zeros inflates far past
    // the child's 64 KB limit.
    write(dir.path() / "p.zip",
          TestZip().folder("Kavro.app").deflated("Kavro.app/Kavro", QByteArray(1 << 20, '\0'), 0100755).bytes());
    fs::create_directory(dir.path() / "out");

    // A child process whose files cannot grow past 64 KB stands in for a disk that is full: its
    // writes fail as they would there, and nothing waits for an answer.
    int channel[2];
    // The pipe carries the child's refusal text back, because expectations checked in the forked
    // child would not reach the parent's results.
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // process, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string text = refusalOf([&] { ZipUnpacker::unpack(dir.path() / "p.zip", dir.path() / "out", {}); });
        // _exit then leaves without running the copied destructors, so TempDir cleanup happens
        // only in the parent.
        [[maybe_unused]] const ssize_t sent = ::write(channel[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[512];
    // The read sees end of file only once every write end is closed, which is why the parent
    // closed its own copy above.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Status 0 from a normal exit shows the child reached _exit rather than dying of a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text, DiskRoom::refusal);
}

}  // namespace
}  // namespace kavro::test
