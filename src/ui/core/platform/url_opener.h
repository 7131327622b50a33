#pragma once

#include <string>

namespace kavro {

// Opens an address in the system browser, supplied by the host.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the system could not open it.
    virtual bool openUrl(const std::string& url) = 0;
};

}  // namespace kavro
