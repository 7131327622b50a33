#pragma once

#include <string>
#include <string_view>

namespace kavro {

// Removes leading and trailing white space (ASCII blanks, tabs, line breaks).
std::string trim(std::string_view text);

// Replaces every occurrence of `from` in `text` by `to`.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace kavro
