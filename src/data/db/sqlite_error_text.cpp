#include "data/db/sqlite_error_text.h"

#include <algorithm>
#include <string_view>

#include <sqlite3.h>

#include "core/errors/error_text.h"
#include "data/db/sqlite_error.h"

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

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when it is none (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut sequence).
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the bounds of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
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
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!keepLines && (c == '\n' || c == '\r')) {
            cut = text.find_first_not_of(" \t\r\n", i) != std::string_view::npos;
            break;
        }
        if (characters == limit) {
            cut = true;
            break;
        }
        const std::size_t length = sequenceLength(text.substr(i));
        if (length == 0) {
            if (!invalidRun) {
                out += kReplacement;
                ++characters;
            }
            invalidRun = true;
            ++i;
            continue;
        }
        invalidRun = false;
        const bool control = length == 1 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) &&
                             !(keepLines && (c == '\n' || c == '\r' || c == '\t'));
        if (control) {
            out += ' ';
        } else {
            out.append(text.substr(i, length));
        }
        ++characters;
        i += length;
    }
    return out;
}

}  // namespace

std::string shortDetail(std::string_view text) {
    bool cut = false;
    std::string detail = validText(text, false, kDetailCharacters, cut);
    while (!detail.empty() && detail.back() == ' ') detail.pop_back();
    return cut ? detail + "…" : detail;
}

std::string explainedErrorText(const std::exception& error) {
    std::string fullText = errorFullText(error);
    if (const auto* engine = dynamic_cast<const SqliteError*>(&error)) {
        if (const std::string_view sentence = sentenceFor(engine->primaryCode()); !sentence.empty()) {
            return std::string(sentence) + "\n" + shortDetail(fullText);
        }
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
