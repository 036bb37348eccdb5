#include "platform/keychain/Keychain.h"

#include "platform/keychain/KeychainError.h"
#include "support/LiveServices.h"

namespace tolvane {

std::optional<Keychain::Item> keychainRead(Keychain& keychain, std::string_view service) {
    if (!liveServices)
        return std::nullopt;
    try {
        return keychain.find(service);
    } catch (const KeychainError&) {
        return std::nullopt;
    }
}

void keychainDelete(Keychain& keychain, std::string_view service) {
    try {
        keychain.removeAll(service);
    } catch (const KeychainError&) {
    }
}

void keychainStore(Keychain& keychain, std::string_view service, std::string_view account,
                   std::string_view secret) {
    keychainDelete(keychain, service);
    keychain.add(service, account, secret);
}

} // namespace tolvane
