#pragma once

#include <stdexcept>
#include <string>

namespace kavro {

// A database file written by a newer program: its schema version is above the supported one.
// Not a format error; its text is shown as is.
class SchemaTooNewException : public std::runtime_error {
public:
    SchemaTooNewException(int found, int supported)
        : std::runtime_error("База данных создана более новой версией программы (схема " + std::to_string(found) +
                             ", поддерживается " + std::to_string(supported) + "). Обновите программу."),
          found_(found),
          supported_(supported) {}

    int found() const { return found_; }
    int supported() const { return supported_; }

private:
    int found_;
    int supported_;
};

}  // namespace kavro
