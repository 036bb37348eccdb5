/*
 * Passes reads and removals to the core's keychainRead and keychainDelete on the shared keychain,
 * and rebuilds a found item as the port's Item.
 */
#include "model/adapters/SystemKeychainAccess.h"

namespace tolvane {

std::optional<KeychainAccess::Item> SystemKeychainAccess::read(const std::string& service) {
    auto item = keychainRead(*keychain_, service);
    if (!item)
        return std::nullopt;
    return Item{std::move(item->account), std::move(item->secret)};
}

void SystemKeychainAccess::remove(const std::string& service) {
    keychainDelete(*keychain_, service);
}

} // namespace tolvane
