#pragma once

#include <string>
#include <string_view>

namespace kavro {

// Removes leading and trailing white space by Unicode's measure (blanks, tabs, line breaks, the
// no-break, narrow and ideographic spaces...), the invisible zero-width characters (U+200B to
// U+200F, U+2060, U+FEFF) and the Arabic letter mark (U+061C), which marks direction as U+200E and
// U+200F do: a name typed or pasted with them around it is the name itself, and one made only of
// them is blank.
std::string trim(std::string_view text);

// Removes every space character inside the text (Unicode's space separators: the blank, the
// no-break space, the narrow and thin ones other programs group digits with).
std::string withoutSpaces(std::string_view text);

// Replaces every occurrence of `from` in `text` by `to`.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace kavro
