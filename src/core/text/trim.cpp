/*
 * Trims and edits UTF-8 text by walking its code points with ICU. trim scans inward from both ends
 * and stops at the first visible or invalid character. withoutSpaces drops space separators.
 * replaceAll does plain byte substitution.
 */
#include "core/text/trim.h"

#include <cstdint>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/text/utf8_characters.h"

namespace kavro {

namespace {

// A negative c is what U8_NEXT and U8_PREV report for an ill-formed sequence, so such bytes end
// the trim.
bool isBlank(UChar32 c) {
    if (c < 0) return false;  // a byte that is no UTF-8 stays as it is
    if (u_isUWhiteSpace(c)) return true;
    return (c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF || c == 0x061C;
}

}  // namespace

std::string trim(std::string_view text) {
    // ICU walks UTF-8 with 32-bit offsets; no typed text comes near that size.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return std::string(text);
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t first = 0;
    while (first < length) {
        std::int32_t next = first;
        UChar32 c = 0;
        // Advances next past one whole code point, so first always lands on a character boundary.
        U8_NEXT(s, next, length, c);
        if (!isBlank(c)) break;
        first = next;
    }
    std::int32_t last = length;
    while (last > first) {
        std::int32_t previous = last;
        UChar32 c = 0;
        // Passing first as the lower bound keeps the backward step from reading into bytes already
        // judged blank from the front.
        U8_PREV(s, first, previous, c);
        if (!isBlank(c)) break;
        last = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)));
}

std::string withoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCharacter(text, [&](UChar32 c, std::size_t from, std::size_t to) {
        // Tabs and line breaks are not space separators, so they stay.
        if (c < 0 || u_charType(c) != U_SPACE_SEPARATOR) out.append(text.substr(from, to - from));
        return true;
    });
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position and would never advance.
    if (from.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skipping past the inserted text keeps it from being searched again: replacing "a" by
        // "aa" in "aa" gives "aaaa" and stops.
        pos += to.size();
    }
    return text;
}

}  // namespace kavro
