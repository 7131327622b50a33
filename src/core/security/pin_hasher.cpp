#include "core/security/pin_hasher.h"

#include <mutex>
#include <stdexcept>

#include <sodium.h>

namespace kavro {

namespace {

// Login checks the typed PIN against every active employee's hash, so one verification has to
// stay cheap: about 3 ms here, 60 to 90 ms for 20 employees. The limits are part of each stored
// hash, so raising them later leaves existing hashes verifiable.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 2u * 1024u * 1024u;

void ensureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    });
}

}  // namespace

std::string PinHasher::hash(std::string_view pin) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pin.data(), pin.size(), kOpsLimit, kMemLimit) != 0) {
        throw std::runtime_error("PIN hashing ran out of memory");
    }
    return out;
}

bool PinHasher::verify(std::string_view pin, std::string_view stored) {
    if (!isHashed(stored)) return false;
    ensureSodium();
    const std::string terminated(stored);  // the verifier reads a NUL-terminated string
    return crypto_pwhash_str_verify(terminated.c_str(), pin.data(), pin.size()) == 0;
}

bool PinHasher::isClearPin(std::string_view text) {
    if (text.size() < 4 || text.size() > 6) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool PinHasher::isHashed(std::string_view text) {
    static constexpr std::string_view argon2id = crypto_pwhash_argon2id_STRPREFIX;
    static constexpr std::string_view argon2i = crypto_pwhash_argon2i_STRPREFIX;
    if (text.size() >= crypto_pwhash_STRBYTES) return false;
    return text.starts_with(argon2id) || text.starts_with(argon2i);
}

}  // namespace kavro
