/*
 * Joins the prefixed values that are not empty with ", ".
 */
#include "domain/documents/joined_parts.h"

namespace kavro {

std::string joinedParts(std::initializer_list<std::pair<const char*, const std::string&>> parts) {
    std::string text;
    for (const auto& [prefix, value] : parts) {
        if (value.empty()) continue;
        // Commas go only between kept parts: {"A ", "1"}, {"B ", ""}, {"C ", "2"} give "A 1, C 2".
        if (!text.empty()) text += ", ";
        text += prefix;
        text += value;
    }
    return text;
}

}  // namespace kavro
