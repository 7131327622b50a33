#include "data/db/file_lineage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string_view>

#include "data/db/file_bytes.h"
#include "data/db/sqlite_connection.h"
#include "data/db/wal_frames.h"

namespace kavro {

namespace {

// The marker column's value.
constexpr unsigned char kMarker[16] = {0x9C, 0x4E, 0x27, 0xD1, 0xA0, 0x6B, 0x4F, 0x3E,
                                       0x8B, 0x5D, 0x12, 0xC7, 0xE4, 0xF0, 0xA9, 0x63};
const char* const kCreate =
    "CREATE TABLE file_lineage (marker BLOB NOT NULL, current INTEGER NOT NULL, previous INTEGER NOT NULL)";
constexpr std::uint32_t kMostPagesOfAFirstCommit = 1u << 28;
const char* const kNext = "UPDATE file_lineage SET previous = current, current = ?";

// A varint of a b-tree page: up to nine bytes, seven bits each but the ninth's eight.
std::optional<std::uint64_t> varint(const unsigned char* bytes, std::size_t size, std::size_t& at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= size) return std::nullopt;
        const unsigned char byte = bytes[at++];
        if (i == 8) return value << 8 | byte;
        value = value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80u) == 0) return value;
    }
    return std::nullopt;
}

// The size of an integer's value in a record by its serial type; nothing for any other type.
std::optional<std::size_t> integerSize(std::uint64_t type) {
    static constexpr std::size_t sizes[] = {0, 1, 2, 3, 4, 6, 8};
    if (type >= 1 && type <= 6) return sizes[type];
    if (type == 8 || type == 9) return 0;
    return std::nullopt;
}

std::int64_t integer(std::uint64_t type, const unsigned char* bytes, std::size_t size) {
    if (type == 8) return 0;
    if (type == 9) return 1;
    // Big-endian two's complement of `size` bytes.
    std::uint64_t value = (bytes[0] & 0x80u) != 0 ? ~std::uint64_t{0} : 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return static_cast<std::int64_t>(value);
}

std::size_t hashOf(const unsigned char* bytes, std::size_t size) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

}  // namespace

bool FileLineage::in(SqliteConnection& db) {
    return db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {kTable}).has_value();
}

void FileLineage::begin(SqliteConnection& db) {
    std::string marker;
    for (const unsigned char byte : kMarker) {
        static constexpr char hex[] = "0123456789ABCDEF";
        marker += hex[byte >> 4];
        marker += hex[byte & 0xF];
    }
    db.exec(kCreate);
    db.execute("INSERT INTO file_lineage (marker, current, previous) VALUES (X'" + marker + "', ?, 0)", {freshValue()});
}

void FileLineage::advance(SqliteConnection& db) { db.execute(kNext, {freshValue()}); }

std::int64_t FileLineage::freshValue() {
    // Each call reads the system's randomness anew: two programs, or a program and a copy of its
    // process, never draw the same values.
    static thread_local std::random_device source;
    std::int64_t value = 0;
    while (value == 0) {
        const std::uint64_t drawn = std::uint64_t{source()} << 32 | source();
        value = static_cast<std::int64_t>(drawn & 0x7FFFFFFFFFFFFFFFu);
    }
    return value;
}

std::optional<FileLineage::Step> FileLineage::parse(const unsigned char* page, std::size_t size) {
    // A table's leaf page (never the first, whose header comes first) with one cell: its payload's
    // size, its row id and a record of a header (its size, then a serial type per column) and the
    // columns' values.
    if (size < 12 || page[0] != 0x0D || bigEndian16(page + 3) != 1) return std::nullopt;
    std::size_t at = bigEndian16(page + 8);
    if (at < 10) return std::nullopt;
    const std::optional<std::uint64_t> payload = varint(page, size, at);
    if (!payload || !varint(page, size, at) || *payload > size - std::min(at, size)) return std::nullopt;
    const unsigned char* record = page + at;
    const auto recordSize = static_cast<std::size_t>(*payload);
    std::size_t header = 0;
    const std::optional<std::uint64_t> headerSize = varint(record, recordSize, header);
    if (!headerSize || *headerSize > recordSize) return std::nullopt;
    std::uint64_t types[3] = {};
    for (std::uint64_t& type : types) {
        const std::optional<std::uint64_t> read = varint(record, static_cast<std::size_t>(*headerSize), header);
        if (!read) return std::nullopt;
        type = *read;
    }
    const std::optional<std::size_t> currentSize = integerSize(types[1]);
    const std::optional<std::size_t> previousSize = integerSize(types[2]);
    if (header != *headerSize || types[0] != 12 + 2 * sizeof kMarker || !currentSize || !previousSize ||
        *headerSize + sizeof kMarker + *currentSize + *previousSize != recordSize) {
        return std::nullopt;
    }
    const unsigned char* values = record + *headerSize;
    if (std::memcmp(values, kMarker, sizeof kMarker) != 0) return std::nullopt;
    Step step;
    step.current = integer(types[1], values + sizeof kMarker, *currentSize);
    step.previous = integer(types[2], values + sizeof kMarker + *currentSize, *previousSize);
    if (step.current == 0) return std::nullopt;
    return step;
}

FileLineage::Logged FileLineage::inLog(const std::string& path) {
    Logged logged;
    // What the commit under way holds, taken when it ends.
    std::optional<Step> step;
    std::optional<std::uint32_t> page;
    std::vector<std::size_t> firstPages;
    // The pages of the log's first commit, until it ends.
    bool firstEnded = false;
    std::vector<bool> firstCommit;
    logged.pageSize = WalFrames::read(
        path,
        [&](std::uint32_t number, const unsigned char* bytes, std::size_t size) {
            if (const std::optional<Step> found = parse(bytes, size)) {
                step = found;
                page = number;
            }
            if (number == 1) firstPages.push_back(hashOf(bytes, size));
            // A file of more pages than that is made by no first commit.
            if (!firstEnded && number >= 1 && number <= kMostPagesOfAFirstCommit) {
                if (firstCommit.size() < number) firstCommit.resize(number);
                firstCommit[number - 1] = true;
            }
        },
        [&](std::uint32_t pages) {
            if (step) {
                logged.steps.push_back(*step);
                if (std::find(logged.pages.begin(), logged.pages.end(), *page) == logged.pages.end()) {
                    logged.pages.push_back(*page);
                }
            }
            step.reset();
            page.reset();
            logged.firstPages.insert(logged.firstPages.end(), firstPages.begin(), firstPages.end());
            firstPages.clear();
            if (!firstEnded) {
                firstEnded = true;
                logged.buildsTheFile = firstCommit.size() == pages &&
                                       std::all_of(firstCommit.begin(), firstCommit.end(), [](bool in) { return in; });
            }
        });
    return logged;
}

std::vector<FileLineage::Step> FileLineage::inFile(const std::string& path, const Logged& logged) {
    std::vector<Step> found;
    for (const std::uint32_t page : logged.pages) {
        const auto bytes = fileBytes(path, std::uint64_t{page - 1} * logged.pageSize, logged.pageSize);
        if (!bytes) continue;
        if (const std::optional<Step> step = parse(bytes->data(), bytes->size())) found.push_back(*step);
    }
    return found;
}

std::optional<std::size_t> FileLineage::firstPageInFile(const std::string& path, std::uint32_t pageSize) {
    const auto bytes = fileBytes(path, 0, pageSize);
    if (!bytes) return std::nullopt;
    return hashOf(bytes->data(), bytes->size());
}

}  // namespace kavro
