/*
 * Splits text at each occurrence of one separator byte and trims each piece with trim, so a
 * trailing separator yields a final empty piece: "a,b," gives "a", "b", "".
 */
#include "core/text/split.h"

#include "core/text/trim.h"

namespace kavro {

std::vector<std::string> splitTrimmed(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            pieces.push_back(trim(text.substr(from)));
            return pieces;
        }
        pieces.push_back(trim(text.substr(from, at - from)));
        from = at + 1;
    }
}

}  // namespace kavro
