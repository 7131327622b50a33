#include "core/text/typed_text.h"

#include "core/errors/format_exception.h"

namespace kavro {

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;  // not a continuation byte
    }
    return count;
}

void requireTypedText(std::string_view text, const std::string& field, std::size_t limit) {
    if (text.find('\0') != std::string_view::npos) {
        throw FormatException("Поле «" + field + "» содержит недопустимый символ");
    }
    // A character takes at least one byte, so a short text needs no count.
    if (text.size() > limit && characterCount(text) > limit) {
        throw FormatException("Поле «" + field + "» длиннее " + std::to_string(limit) + " символов");
    }
}

}  // namespace kavro
