#pragma once

#include <string>

namespace kavro {

// One printer as the system's print service reports it; the address is its identity.
struct PrinterRecord {
    std::string url;
    // The address when the system gives no name.
    std::string name;
    bool isDefault = false;
    bool isAvailable = true;
};

}  // namespace kavro
