#pragma once

#include <string>

namespace kavro {

// The platform's folders that the program writes to, supplied by the host.
class DirectoryProvider {
public:
    virtual ~DirectoryProvider() = default;
    // The user's application-support folder; the data folder "Kavro" is made inside it.
    virtual std::string applicationSupportDirectory() const = 0;
    virtual std::string temporaryDirectory() const = 0;
    // The user's home folder, where an older installation kept its data; empty when unknown.
    virtual std::string homeDirectory() const = 0;
};

}  // namespace kavro
