#include "data/db/sqlite_error_text.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors/error_text.h"
#include "core/text/utf8_characters.h"
#include "data/db/sqlite_error.h"
#include "data/db/unchangeable_mark.h"

namespace kavro {

namespace {

// The sentence for an engine failure by its primary result code, or empty.
std::string_view sentenceFor(int primaryCode) {
    switch (primaryCode) {
        case SQLITE_FULL:
            return "Диск заполнен: освободите место и повторите";
        case SQLITE_BUSY:
            return "База занята другой операцией, повторите через несколько секунд";
        case SQLITE_NOTADB:
            return "Файл не является базой данных Kavro или повреждён";
        case SQLITE_CORRUPT:
            return "Файл базы данных повреждён: восстановите его из резервной копии";
        case SQLITE_CANTOPEN:
            return "Не удаётся открыть файл базы данных: проверьте, что папка с ним доступна и диск подключён";
        case SQLITE_IOERR:
            return "Ошибка чтения или записи диска: проверьте диск и повторите";
        case SQLITE_READONLY:
            return "База открыта только для чтения: проверьте права на файл и папку";
        default:
            return {};
    }
}

// The paths a failure of the file system names, each followed by its folder: an entry is made,
// renamed or removed in its folder, which may be what the system refused.
std::vector<std::filesystem::path> namedPaths(const std::filesystem::filesystem_error& error) {
    std::vector<std::filesystem::path> paths;
    for (const std::filesystem::path& path : {error.path1(), error.path2()}) {
        if (path.empty()) continue;
        paths.push_back(path);
        if (path.has_parent_path()) paths.push_back(path.parent_path());
    }
    return paths;
}

// "файл «…»" or "папка «…»": the first of the named paths that exists, or empty.
std::string existingNamed(const std::vector<std::filesystem::path>& paths) {
    for (const std::filesystem::path& path : paths) {
        std::error_code unknown;
        const std::filesystem::file_status status = std::filesystem::status(path, unknown);
        if (unknown || !std::filesystem::exists(status)) continue;
        return std::string(std::filesystem::is_directory(status) ? "папке «" : "файлу «") + path.string() + "»";
    }
    return {};
}

// An operation the system did not permit (EPERM). On a file or folder of one's own that is what a
// mark of unchangeability does, told by the mark itself; on another user's, it is their file.
std::string notPermittedSentence(const std::filesystem::filesystem_error& error) {
    const std::vector<std::filesystem::path> paths = namedPaths(error);
    for (const std::filesystem::path& path : paths) {
        if (!markedUnchangeable(path)) continue;
        std::error_code unknown;
        const bool folder = std::filesystem::is_directory(path, unknown);
        return (folder ? "Папка «" : "Файл «") + path.string() +
               (folder ? "» помечена как неизменяемая: её не может изменить никто, даже владелец. "
                       : "» помечен как неизменяемый: его не может изменить никто, даже владелец. ") +
               liftingTheMark(path);
    }
    for (const std::filesystem::path& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
        if (info.st_uid != ::geteuid()) {
            return "Файл или папка программы принадлежат другому пользователю компьютера: запустите программу от "
                   "имени их владельца";
        }
        break;
    }
    return "Система не разрешает изменить файл или папку программы: проверьте их свойства и диск, на котором лежит "
           "папка данных";
}

// The sentence for a failure of the file system. On the start-up path it is the data folder and
// its files (the folder, the database beside it, backups/ and cache/).
std::string sentenceFor(const std::filesystem::filesystem_error& error) {
    const std::error_code& code = error.code();
    if (code == std::errc::operation_not_permitted) return notPermittedSentence(error);
    if (code == std::errc::permission_denied) {
        const std::string named = existingNamed(namedPaths(error));
        return "Нет доступа к " + (named.empty() ? std::string("файлу или папке программы") : named) +
               ": проверьте права на папку данных и её файлы";
    }
    if (code == std::errc::not_a_directory || code == std::errc::is_a_directory ||
        code == std::errc::too_many_symbolic_link_levels) {
        return "В папке данных на месте папки программы лежит файл или на месте файла — папка: перенесите его в "
               "другое место и запустите программу снова";
    }
    if (code == std::errc::no_space_on_device) return std::string(sentenceFor(SQLITE_FULL));
    if (code == std::errc::read_only_file_system) {
        return "Диск с папкой данных доступен только для чтения: программе нужно записывать на него";
    }
    return "Не удалось прочитать или записать файл программы: проверьте папку данных и диск";
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The text as valid UTF-8; `keepLines` keeps its line breaks, else they end it. Stops after
// `limit` characters; `cut` tells whether anything was left out.
std::string validText(std::string_view text, bool keepLines, std::size_t limit, bool& cut) {
    std::string out;
    out.reserve(std::min(text.size(), limit * 4));
    std::size_t characters = 0;
    bool invalidRun = false;
    cut = false;
    forEachCharacter(text, [&](UChar32 c, std::size_t from, std::size_t to) {
        if (!keepLines && (c == '\n' || c == '\r')) {
            cut = text.find_first_not_of(" \t\r\n", from) != std::string_view::npos;
            return false;
        }
        if (characters == limit) {
            cut = true;
            return false;
        }
        if (c < 0) {
            if (!invalidRun) {
                out += kReplacement;
                ++characters;
            }
            invalidRun = true;
            return true;
        }
        invalidRun = false;
        const bool control = (c < 0x20 || c == 0x7F) && !(keepLines && (c == '\n' || c == '\r' || c == '\t'));
        if (control) {
            out += ' ';
        } else {
            out.append(text.substr(from, to - from));
        }
        ++characters;
        return true;
    });
    return out;
}

}  // namespace

std::string shortDetail(std::string_view text) {
    bool cut = false;
    std::string detail = validText(text, false, kDetailCharacters, cut);
    while (!detail.empty() && detail.back() == ' ') detail.pop_back();
    return cut ? detail + "…" : detail;
}

std::string damageDetail(std::string_view check) {
    constexpr std::string_view header = "*** in database ";
    while (check.starts_with(header)) {
        const std::size_t end = check.find('\n');
        if (end == std::string_view::npos) break;  // nothing but the header: better than no detail
        check.remove_prefix(end + 1);
    }
    return shortDetail(check);
}

std::string explainedErrorText(const std::exception& error) {
    std::string fullText = errorFullText(error);
    if (const auto* engine = dynamic_cast<const SqliteError*>(&error)) {
        if (const std::string_view sentence = sentenceFor(engine->primaryCode()); !sentence.empty()) {
            return std::string(sentence) + "\n" + shortDetail(fullText);
        }
    }
    if (const auto* files = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        return sentenceFor(*files) + "\n" + shortDetail(fullText);
    }
    bool cut = false;
    return validText(fullText, true, fullText.size(), cut);
}

std::string explainedErrorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return explainedErrorText(e);
    } catch (...) {
    }
    return errorFullText(error);
}

}  // namespace kavro
