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
    // An item with the same service and account is replaced by the add itself.
    keychain.add(service, account, secret);
    try {
        keychain.removeAll(service, account);
    } catch (const KeychainError&) {
        // The new account is kept and read first; an old item left over does no harm.
    }
}

} // namespace tolvane
