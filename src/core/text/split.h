#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavro {

// The pieces of the text between separators, each trimmed; empty pieces are kept, so
// "a,,b" gives three pieces and "" gives one empty piece.
std::vector<std::string> splitTrimmed(std::string_view text, char separator);

}  // namespace kavro
