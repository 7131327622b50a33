/*
 * Checks only the length and the ASCII digits, with no check digit, so "1234567890" passes while
 * "12345 67890" or an 11-digit string fails.
 */
#include "domain/partners/inn.h"

#include <algorithm>

namespace kavro {

bool isInnFormat(std::string_view inn) {
    return (inn.size() == 10 || inn.size() == 12) &&
           std::all_of(inn.begin(), inn.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace kavro
