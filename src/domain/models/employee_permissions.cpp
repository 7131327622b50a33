/*
 * Checks codes against the fixed list and converts between a code set and the comma-joined stored
 * text.
 */
#include "domain/models/employee_permissions.h"

#include <algorithm>

#include "core/text/split.h"
#include "core/text/trim.h"

namespace kavro {

bool EmployeePermissions::isKnown(std::string_view code) {
    return std::find(all.begin(), all.end(), code) != all.end();
}

std::set<std::string> EmployeePermissions::parse(std::string_view text) {
    if (trim(text).empty()) return {std::string(sell)};
    std::set<std::string> codes;
    // Example: "cash,bogus,sell" keeps cash and sell; a repeated code collapses in the set.
    for (auto& piece : splitTrimmed(text, ',')) {
        if (isKnown(piece)) codes.insert(std::move(piece));
    }
    return codes;
}

std::string EmployeePermissions::encode(const std::set<std::string>& codes) {
    // std::set already orders by code units (std::char_traits<char>::compare).
    std::string text;
    for (const auto& code : codes) {
        // Unknown codes are dropped here too, so {"cash","bogus","sell"} encodes as "cash,sell"
        // and unknown codes never reach the column.
        if (!isKnown(code)) continue;
        if (!text.empty()) text += ',';
        text += code;
    }
    return text;
}

}  // namespace kavro
