#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kavro::test {

// Overwrites the first bytes of the page that roots the named table or index of a closed database
// file, as a failing disk or a stray write would: "PRAGMA quick_check" then reports the damage,
// and reading that table fails, while the rest of the file reads as before.
void scribbleRootPage(const std::filesystem::path& file, const std::string& name);

// What SQLite's own "PRAGMA quick_check" of the closed, damaged file says first about the damage:
// the second line of its first row, after the line that names the database.
std::string firstDamageLine(const std::filesystem::path& file);

// Overwrites the name and the word CREATE in the schema's row of the named table of a closed
// database file with bytes that are no UTF-8: the file's schema no longer reads, and the engine's
// message quotes the name as those bytes.
void scribbleSchemaText(const std::filesystem::path& file, const std::string& name);

// Commits the statements to a database file in write-ahead log mode and closes it without copying
// the log into the file: the commits stay in its -wal (and its -shm beside it), as when the
// program that made them was stopped.
void commitIntoTheLog(const std::filesystem::path& file, const std::string& sql);

// Puts the log of `other`, a closed shop's file in write-ahead log mode, beside `file` as when a
// copy of a file is put in place by hand while the old log is still there. The other file's pages
// first get a table of their own where the shop's file holds its notes; then its log rewrites the
// schema (and runs `loggedSql`), so that read with that log the shop's file names those pages.
void putForeignLogBeside(const std::filesystem::path& file, const std::filesystem::path& other,
                         const std::string& loggedSql);

// Writes the whole of `shop`, a closed database file, into the log of a new file at `file`, whose
// main file stays as SQLite makes it before its first commit is copied in: as a new shop of the
// program is left when the program is killed at its first start.
void putIntoTheLogOfANewFile(const std::filesystem::path& shop, const std::filesystem::path& file);

// Copies into `file` what its -wal's commits hold of the pages up to `lastPage`, the last frame of
// each, in the order of their numbers, and leaves the log as it is: the files as a checkpoint
// stopped there leaves them, SQLite's checkpoints writing a log's pages in that order.
void checkpointHalfWay(const std::filesystem::path& file, std::uint32_t lastPage);

}  // namespace kavro::test
