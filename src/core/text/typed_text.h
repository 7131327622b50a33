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
// and one holding a control character (NUL, TAB, a line break, ESC, BEL, DEL, the C1 range, the
// line and paragraph separators) or a direction control (the marks U+061C, U+200E and U+200F, the
// embeddings and overrides U+202A to U+202E, the isolates U+2066 to U+2069) with
// "Поле «<field>» содержит недопустимый символ": no one-line text a person means holds one; C
// strings on the way to the file and the screens cut the text at a NUL, and the others print as
// garbage, break the line or turn the text around them. Every entry point of a typed text
// calls it (or requireTypedLines); a search leaves its NULs out before it does.
void requireTypedText(std::string_view text, const std::string& field, std::size_t limit = kMaxTypedText);

// The same for a text that may run over several lines, a comment or a note: tabs and line breaks
// (LF, CR, and the line and paragraph separators) pass, every other character refused above does
// not.
void requireTypedLines(std::string_view text, const std::string& field);

// Whether the text shows nothing, so that a name or a reason made of it is none: it holds no
// character but white space, the characters ignorable by default (the zero-width ones, the Hangul
// fillers, the soft hyphen, the grapheme joiner, invisible operators, variation selectors, tags),
// other format and control characters, marks with no letter to sit on, the blank Braille pattern,
// the object replacement sign, code points Unicode has not assigned and its noncharacters. Letters
// of any script, digits, signs and emoji show. The one rule for every text the program requires.
bool looksBlank(std::string_view text);

// The text without the characters requireTypedText refuses: a search pasted with a tab, a line
// break or a direction mark is no fault of the user's, and none of them is in any name.
std::string withoutRefusedCharacters(std::string_view text);

}  // namespace kavro
