/*
 * Unpacks a zip package in two passes. unpack first lists the directory and refuses the whole
 * archive if any entry has an unsafe name, is special, is encrypted, uses a method other than
 * stored or deflate, or pushes the declared total past the limit; only after the disk room check
 * does it create folders and write files. Each file goes through OutputFile, which creates it
 * exclusively, and unpackData, which streams the entry through zlib while counting bytes and the
 * CRC. One Watch is checked between chunks throughout.
 */
#include "data/services/update/zip_unpacker.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "core/errors/format_exception.h"
#include "data/services/update/disk_room.h"
#include "data/services/update/zip_entries.h"

namespace fs = std::filesystem;

namespace kavro {

namespace {

using Clock = std::chrono::steady_clock;

// The local file header's signature and fixed size; data is read and inflated 64 KB at a time.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kChunk = 64 * 1024;
// An entry's name goes into a message; a hostile one may be 64 KB long.
constexpr std::size_t kShownNameLength = 120;

[[noreturn]] void damaged() { throw FormatException("Архив обновления повреждён"); }

// Names longer than 120 bytes are cut to their first 120 and end with an ellipsis.
std::string shown(const std::string& name) {
    return name.size() <= kShownNameLength ? name : name.substr(0, kShownNameLength) + "…";
}

[[noreturn]] void writeFailed(int error) { throw FormatException(ZipUnpacker::failureText(error)); }

std::uint32_t little(const unsigned char* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// The time limit and the request to stop, checked between pieces of work.
class Watch {
public:
    Watch(std::chrono::milliseconds timeout, std::stop_token stop) : deadline_(Clock::now() + timeout), stop_(stop) {}
    // When both hold, the stop request is reported rather than the deadline.
    void check() const {
        if (stop_.stop_requested()) throw FormatException("Распаковка обновления прервана");
        if (Clock::now() >= deadline_) throw FormatException("Распаковка обновления заняла слишком много времени");
    }

private:
    Clock::time_point deadline_;
    std::stop_token stop_;
};

// A file being written, created here and nowhere else: never through an existing name or link.
class OutputFile {
public:
    // O_EXCL refuses any existing name and O_NOFOLLOW a final link, so nothing is written through
    // a name already there; the umask can narrow the mode further.
    OutputFile(const fs::path& path, bool executable)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, executable ? 0755 : 0644)) {
        if (fd_ < 0) {
            // The same name twice, or a name inside a file: no package the vendor makes.
            if (errno == EEXIST || errno == ENOTDIR || errno == ELOOP) damaged();
            writeFailed(errno);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Loops because write may accept fewer bytes than asked, and retries when a signal interrupts
    // it.
    void write(const unsigned char* bytes, std::size_t length) {
        while (length > 0) {
            const ssize_t written = ::write(fd_, bytes, length);
            if (written < 0) {
                if (errno == EINTR) continue;
                writeFailed(errno);
            }
            bytes += written;
            length -= static_cast<std::size_t>(written);
        }
    }
    // fd_ is cleared first so the destructor never closes the descriptor again, even when this
    // throws; close can report a failure of an earlier buffered write.
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) writeFailed(errno);
    }

private:
    int fd_;
};

// Writes one entry's data, inflating it when it is compressed, and refuses data that comes out
// longer or shorter than declared or with another checksum.
void unpackData(std::ifstream& in, std::uint64_t archiveSize, const ZipEntries::Entry& entry, OutputFile& out,
                const Watch& watch) {
    std::array<unsigned char, kLocalHeaderSize> header{};
    in.seekg(static_cast<std::streamoff>(entry.localHeaderOffset));
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (!in || little(header.data(), 4) != kLocalHeader) damaged();
    // The local header's own name and extra lengths, at 26 and 28, decide where data starts:
    // offset 1000 with 12 and 28 gives 1070.
    const std::uint64_t dataStart =
        entry.localHeaderOffset + kLocalHeaderSize + little(header.data() + 26, 2) + little(header.data() + 28, 2);
    // Ordered so the subtraction cannot wrap: the data must start and end within the file.
    if (dataStart > archiveSize || entry.compressedSize > archiveSize - dataStart) damaged();
    in.seekg(static_cast<std::streamoff>(dataStart));

    z_stream zip{};
    const bool deflated = entry.method == ZipEntries::deflated;
    // Negative window bits select raw deflate without a zlib header, the form a zip stores.
    if (deflated && inflateInit2(&zip, -MAX_WBITS) != Z_OK) damaged();
    // Ends the inflater on every way out, including a throw from damaged or a write.
    struct InflateEnd {
        z_stream* stream;
        ~InflateEnd() {
            if (stream) inflateEnd(stream);
        }
    } inflateEnd{deflated ? &zip : nullptr};

    std::vector<unsigned char> input(kChunk);
    std::vector<unsigned char> output(kChunk);
    std::uint64_t left = entry.compressedSize;
    std::uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    // An empty file may come as deflated with no data at all.
    bool ended = !deflated || entry.compressedSize == 0;
    // Counts before writing, so output beyond the declared size is refused before the excess
    // reaches the disk.
    const auto emit = [&](const unsigned char* bytes, std::size_t length) {
        produced += length;
        if (produced > entry.size) damaged();
        crc = crc32(crc, bytes, static_cast<uInt>(length));
        out.write(bytes, length);
    };
    // Inflates what input there is; false once the inflater wants more.
    const auto inflateSome = [&] {
        zip.next_out = output.data();
        zip.avail_out = static_cast<uInt>(output.size());
        const int result = inflate(&zip, Z_NO_FLUSH);
        // The inflater has used all input and wants the next chunk, which exists only while
        // compressed bytes remain.
        if (result == Z_BUF_ERROR && zip.avail_in == 0 && left > 0) return false;
        if (result != Z_OK && result != Z_STREAM_END) damaged();
        emit(output.data(), output.size() - zip.avail_out);
        ended = result == Z_STREAM_END;
        // Goes on while input is left or the output came back full, as more output may then be
        // waiting.
        return !ended && (zip.avail_in > 0 || zip.avail_out == 0);
    };
    while (left > 0) {
        watch.check();
        // An entry of 150 KB is read in chunks of 64, 64 and 22 KB.
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
        in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(length));
        if (!in) damaged();
        left -= length;
        if (!deflated) {
            emit(input.data(), length);
            continue;
        }
        // Data after the end of the compressed stream.
        if (ended) damaged();
        zip.next_in = input.data();
        zip.avail_in = static_cast<uInt>(length);
        while (inflateSome()) watch.check();
        // The stream ended partway through this chunk, leaving bytes inside the entry's declared
        // length.
        if (ended && zip.avail_in > 0) damaged();
    }
    // What the inflater still holds once all input is in; a stream cut short ends in a refusal.
    while (!ended) {
        watch.check();
        inflateSome();
    }
    // Both a stored entry and a finished deflate stream must match the directory's size and CRC
    // exactly.
    if (produced != entry.size || crc != entry.crc) damaged();
}

}  // namespace

void ZipUnpacker::unpack(const fs::path& zip, const fs::path& into, const Limits& limits, std::stop_token stop) {
    // One watch for the whole call, so the time limit covers the checks as well as the writing.
    const Watch watch(limits.timeout, stop);
    const std::vector<ZipEntries::Entry> entries = ZipEntries::list(zip);

    // Every entry is checked before anything is written.
    std::uint64_t total = 0;
    for (const ZipEntries::Entry& entry : entries) {
        if (!ZipEntries::staysInside(entry.name)) {
            throw FormatException("Архив обновления содержит недопустимый путь: " + shown(entry.name));
        }
        if (entry.special) {
            throw FormatException("Архив обновления содержит ссылку или особый файл: " + shown(entry.name));
        }
        if (entry.encrypted || (entry.method != ZipEntries::stored && entry.method != ZipEntries::deflated)) {
            throw FormatException("Архив обновления сжат неподдерживаемым способом");
        }
        if (entry.folder && entry.size > 0) damaged();
        total += entry.size;
        // With the default 768 MB limit, entries declaring 500 MB and 300 MB are refused at the
        // second.
        if (total > limits.maxUnpackedBytes) throw FormatException("Распакованное обновление слишком большое");
    }
    // Room is demanded for the declared total before the first folder is made.
    DiskRoom::require(into, total, limits.keepFreeBytes);

    std::ifstream in(zip, std::ios::binary);
    std::error_code error;
    const std::uint64_t archiveSize = fs::file_size(zip, error);
    if (!in || error) damaged();
    for (const ZipEntries::Entry& entry : entries) {
        watch.check();
        const fs::path target = into / fs::path(entry.name).relative_path();
        // create_directories returns false without an error when the folders already exist, which
        // is allowed; ENOTDIR or EEXIST means a file holds a name a folder needs.
        if (!fs::create_directories(entry.folder ? target : target.parent_path(), error) && error) {
            if (error.value() == ENOTDIR || error.value() == EEXIST) damaged();
            writeFailed(error.value());
        }
        if (entry.folder) continue;
        OutputFile out(target, entry.executable);
        unpackData(in, archiveSize, entry, out, watch);
        // Closed explicitly so a close failure is thrown; the destructor would discard it.
        out.close();
    }
}

std::string ZipUnpacker::failureText(int error) {
    // Disk-full, quota and file-size errors share the disk-room sentence; unlisted errors are
    // given by number.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return DiskRoom::refusal;
    const std::string failed = "Не удалось распаковать обновление: ";
    switch (error) {
        case ENAMETOOLONG:
            return failed + "имя файла в архиве слишком длинное";
        case EACCES:
        case EPERM:
            return failed + "нет прав на запись во временную папку";
        case EROFS:
            return failed + "временная папка только для чтения";
        case ENOENT:
            return failed + "временная папка удалена";
        case EMFILE:
        case ENFILE:
            return failed + "открыто слишком много файлов";
        case EIO:
            return failed + "ошибка ввода-вывода диска";
        case ENOMEM:
            return failed + "не хватает памяти";
        default:
            return failed + "ошибка системы " + std::to_string(error);
    }
}

void ZipUnpacker::checkTree(const fs::path& folder) {
    const auto refuse = [&folder](const fs::path& path) {
        throw FormatException("Архив обновления содержит ссылку или особый файл: " +
                              shown(path.lexically_relative(folder).string()));
    };
    // The root itself must be a real folder, not a link to one.
    if (!fs::is_directory(fs::symlink_status(folder))) refuse(folder);
    // The walk never follows a link: a link is refused where it stands.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        if (fs::is_directory(status)) continue;
        // A plain file with more than one link shares its data with another name, so it is refused
        // like a link.
        if (!fs::is_regular_file(status) || it->hard_link_count() != 1) refuse(it->path());
    }
}

}  // namespace kavro
