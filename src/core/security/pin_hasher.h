#pragma once

#include <string>
#include <string_view>

namespace kavro {

// Salted one-way hashes of employee PINs (Argon2id through libsodium), in the self-describing
// "$argon2id$..." text form that records its own limits.
class PinHasher {
public:
    // A new hash of the PIN; every call uses a fresh salt.
    static std::string hash(std::string_view pin);
    // True when the stored text is a hash of exactly this PIN; anything not in hash form never matches.
    static bool verify(std::string_view pin, std::string_view stored);

    // 4 to 6 ASCII digits and nothing else: the only form of PIN the program accepts, and the
    // form older databases stored in clear.
    static bool isClearPin(std::string_view text);
    // The stored text is in the hash form (and so can be verified).
    static bool isHashed(std::string_view text);
};

}  // namespace kavro
