/*
 * Holds the live table of base64 Ed25519 public keys by identifier and decodes such a table into
 * key objects. Entries that do not decode to exactly the public-key size are dropped.
 */
#include "online/FeedKeys.h"

#include "support/Base64.h"

#include <algorithm>

namespace tolvane {

const std::map<std::string, std::string>& FeedKeys::live() {
    static const std::map<std::string, std::string> keys{
        {"feed1", "tSf/ogAc6lYNPAI25X901O1e9g54/z3CXuZdDVxSie8="},
    };
    return keys;
}

FeedKeys::Trusted FeedKeys::trusted() {
    return trusted(live());
}

FeedKeys::Trusted FeedKeys::trusted(const std::map<std::string, std::string>& texts) {
    Trusted keys;
    for (const auto& [identifier, text] : texts) {
        const auto bytes = Base64::decoded(text);
        // Skipping on any other length means a short decode never leaves a partly filled key.
        if (!bytes || bytes->size() != Ed25519::publicKeyBytes)
            continue;
        Ed25519::PublicKey key{};
        std::copy(bytes->begin(), bytes->end(), key.begin());
        keys.emplace(identifier, key);
    }
    return keys;
}

} // namespace tolvane
