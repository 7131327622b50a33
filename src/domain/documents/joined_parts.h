#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace kavro {

// The parts whose value is not the empty text, each as its prefix and its value, joined by ", ":
// how a form writes requisites and bank details.
std::string joinedParts(std::initializer_list<std::pair<const char*, const std::string&>> parts);

}  // namespace kavro
