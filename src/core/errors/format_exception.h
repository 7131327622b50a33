#pragma once

#include <stdexcept>
#include <string>

namespace kavro {

// A refusal meant for the user: its message is a finished Russian sentence.
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kavro
