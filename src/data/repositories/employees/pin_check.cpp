/*
 * Checks a typed PIN against the stored hashes it carries.
 */
#include "data/repositories/employees/pin_check.h"

#include "core/security/pin_hasher.h"

namespace kavro {

std::optional<std::int64_t> PinCheck::matchingEmployee() const {
    for (const auto& [id, hash] : candidates_) {
        // The first match in candidate order wins.
        if (PinHasher::verify(pin_, hash)) return id;
    }
    return std::nullopt;
}

const std::string* PinCheck::hashOf(std::int64_t employeeId) const {
    for (const auto& [id, hash] : candidates_) {
        // Points into candidates_, valid only while this PinCheck lives.
        if (id == employeeId) return &hash;
    }
    return nullptr;
}

}  // namespace kavro
