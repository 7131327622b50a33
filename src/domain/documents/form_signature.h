#pragma once

#include <string>

namespace kavro {

// One signature row of a form: the role before a colon, then what stands on the position and
// the name lines.
struct FormSignature {
    std::string role;
    std::string position;
    std::string name;
};

}  // namespace kavro
