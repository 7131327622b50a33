#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kavro {

// Reads the frames of a database file's -wal that SQLite itself would read, without SQLite: those
// of the log's own run (its salt), each with a right checksum, up to the last whole commit. Frames
// of an earlier run left behind a shorter later one, a torn write and a commit under way when the
// program stopped end what counts.
class WalFrames {
public:
    // Told each frame in the order of the log: its page's number and the page's bytes (of the log's
    // page size), valid during the call.
    using FrameVisitor = std::function<void(std::uint32_t page, const unsigned char* bytes, std::size_t size)>;
    // Told after the last frame of each commit: the file's size in pages once it is in.
    using CommitVisitor = std::function<void(std::uint32_t pages)>;

    // Reads the -wal beside the database file at `path`. The frames told after the last commit belong
    // to none and count for nothing. Returns the log's page size, 0 when the log is missing or has no
    // header of its own (then nothing was told).
    static std::uint32_t read(const std::string& path, const FrameVisitor& frame, const CommitVisitor& commit);
};

}  // namespace kavro
