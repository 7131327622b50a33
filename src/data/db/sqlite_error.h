#pragma once

#include <stdexcept>
#include <string>

namespace kavro {

// An error reported by the SQLite engine, with its message unchanged and its extended code.
class SqliteError : public std::runtime_error {
public:
    SqliteError(const std::string& message, int extendedCode) : std::runtime_error(message), code_(extendedCode) {}
    int extendedCode() const { return code_; }
    int primaryCode() const { return code_ & 0xff; }

private:
    int code_;
};

}  // namespace kavro
