#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavro {

class SqliteConnection;

// A database file's lineage: a random value of its own for each state a commit of the program leaves,
// kept with the value of the state it follows, in a table of one row (file_lineage) that every such
// commit writes (SqliteConnection::stampCommits). Read without SQLite from the file alone and from
// the commits its -wal holds, it tells whether that log continues the very file beside it: the log
// of a copy of the shop that went apart, or a later log beside an older copy of the file, continues
// none of its states.
//
// The row is the table's only cell, in its root page, which holds a 16-byte marker of its own
// beside the two values: a page is taken for the lineage's only when it is a table's leaf page whose
// one cell holds just those three, so no other page is ever read as it. Like the file's identity,
// the table is the file's own bookkeeping, outside the migrations: a file of an earlier release gets
// it at its first start, and a release that does not know it leaves it alone.
class FileLineage {
public:
    // One state's value and the one it follows; 0 follows none: the lineage began there.
    struct Step {
        std::int64_t current = 0;
        std::int64_t previous = 0;
    };

    // What the committed frames of a file's -wal hold.
    struct Logged {
        std::uint32_t pageSize = 0;  // 0: no log of its own
        // The lineage as each commit that wrote it left it, in the order of the log.
        std::vector<Step> steps;
        // The numbers of the pages those frames are of.
        std::vector<std::uint32_t> pages;
        // The first commit writes every page of the file it leaves, as a new file's first one does:
        // the log holds the whole of a file it made from nothing.
        bool buildsTheFile = false;
        // A hash of the bytes of each first page its commits hold.
        std::vector<std::size_t> firstPages;
    };

    static constexpr const char* kTable = "file_lineage";

    // Whether the file, as the connection reads it, has a lineage.
    static bool in(SqliteConnection& db);
    // In the caller's transaction: the table, with the first value, which follows none.
    static void begin(SqliteConnection& db);
    // In the caller's transaction, before it commits: a new value for the state it leaves.
    static void advance(SqliteConnection& db);

    // What the -wal beside the database file at `path` holds.
    static Logged inLog(const std::string& path);
    // The lineage as the file alone holds it, read at the pages the log's frames of it are of:
    // nothing when none of them is the lineage's there (the file alone has none, or a checkpoint
    // stopped half-way had not copied it in yet). More than one when those pages differ in the log.
    static std::vector<Step> inFile(const std::string& path, const Logged& logged);
    // The hash of the file alone's first page, as Logged::firstPages holds them.
    static std::optional<std::size_t> firstPageInFile(const std::string& path, std::uint32_t pageSize);

private:
    // The lineage a page holds, nothing when it is not the lineage's.
    static std::optional<Step> parse(const unsigned char* page, std::size_t size);
    static std::int64_t freshValue();
};

}  // namespace kavro
