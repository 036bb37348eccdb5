#include "model/adapters/SystemKeychainAccess.h"

namespace tolvane {

std::optional<KeychainAccess::Item> SystemKeychainAccess::read(const std::string& service) {
    auto item = keychainRead(*keychain_, service);
    if (!item)
        return std::nullopt;
    return Item{std::move(item->account), std::move(item->secret)};
}

void SystemKeychainAccess::remove(const std::string& service) {
    // A removal that failed must say so: the token would still be there at the next start.
    keychain_->removeAll(service);
}

} // namespace tolvane
