#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

namespace kavro {

// Walks UTF-8 text a character at a time: calls `each(c, from, to)` with each code point and the
// range of its bytes, byte by byte where the text is ASCII; `c` is negative for a sequence that is
// no UTF-8 (a stray byte, an overlong form, a surrogate, a cut sequence). The walk stops when
// `each` returns false.
template <typename Each>
void forEachCharacter(std::string_view text, Each&& each) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c = s[i];
        std::size_t next = i + 1;
        if (c >= 0x80) {
            std::int32_t at = 0;
            const auto rest = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - i, 4));
            U8_NEXT(s + i, at, rest, c);
            next = i + static_cast<std::size_t>(at);
        }
        if (!each(c, i, next)) return;
        i = next;
    }
}

}  // namespace kavro
