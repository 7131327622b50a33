#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavro {

// The longest texts a person may type: a name, a note or a reason, and a search. Longer texts are
// never meant, and a search over them costs time and memory without bound.
inline constexpr std::size_t kMaxTypedText = 1000;
inline constexpr std::size_t kMaxSearchText = 200;

// The number of characters (code points) of UTF-8 text.
std::size_t characterCount(std::string_view text);

// Refuses a text longer than `limit` characters with "Поле «<field>» длиннее <limit> символов",
// and one holding a NUL with "Поле «<field>» содержит недопустимый символ": no text a person means
// holds one, and C strings on the way to the file and the screens would cut the text there. Every
// entry point of a typed text calls it; a search leaves its NULs out before it does.
void requireTypedText(std::string_view text, const std::string& field, std::size_t limit = kMaxTypedText);

}  // namespace kavro
