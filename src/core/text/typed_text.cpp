#include "core/text/typed_text.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/umachine.h>

#include "core/errors/format_exception.h"
#include "core/text/utf8_characters.h"

namespace kavro {

namespace {

bool isLineBreakOrTab(UChar32 c) { return c == '\t' || c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

bool refused(UChar32 c, bool manyLines) {
    if (manyLines && isLineBreakOrTab(c)) return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool shows(UChar32 c) {
    if (c < 0) return true;  // a byte that is no UTF-8 is drawn as a replacement sign
    // Blank in every font, yet symbols to Unicode: the blank Braille pattern, and the object
    // replacement sign, which stands for an object the text does not hold and is drawn as nothing.
    if (c == 0x2800 || c == 0xFFFC) return false;
    if (u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return false;
    // Never a character (U+FDD0 to U+FDEF, and the last two of every plane, U+10FFFF among them).
    if (u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT)) return false;
    switch (u_charType(c)) {
        // No character yet, so no font draws one: a box at best.
        case U_UNASSIGNED:
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
            return false;
        default:
            return true;
    }
}

void requireText(std::string_view text, const std::string& field, std::size_t limit, bool manyLines) {
    // A byte that is no UTF-8 passes here as it did before.
    forEachCharacter(text, [&](UChar32 c, std::size_t, std::size_t) {
        if (c >= 0 && refused(c, manyLines)) {
            throw FormatException("Поле «" + field + "» содержит недопустимый символ");
        }
        return true;
    });
    // A character takes at least one byte, so a short text needs no count.
    if (text.size() > limit && characterCount(text) > limit) {
        throw FormatException("Поле «" + field + "» длиннее " + std::to_string(limit) + " символов");
    }
}

}  // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;  // not a continuation byte
    }
    return count;
}

void requireTypedText(std::string_view text, const std::string& field, std::size_t limit) {
    requireText(text, field, limit, false);
}

void requireTypedLines(std::string_view text, const std::string& field) {
    requireText(text, field, kMaxTypedText, true);
}

bool looksBlank(std::string_view text) {
    bool blank = true;
    forEachCharacter(text, [&](UChar32 c, std::size_t, std::size_t) {
        blank = !shows(c);
        return blank;
    });
    return blank;
}

std::string withoutRefusedCharacters(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    forEachCharacter(text, [&](UChar32 c, std::size_t from, std::size_t to) {
        if (c < 0 || !refused(c, false)) kept.append(text.substr(from, to - from));
        return true;
    });
    return kept;
}

}  // namespace kavro
