#pragma once

#include "model/ports/KeychainAccess.h"
#include "platform/keychain/Keychain.h"

#include <memory>

namespace tolvane {

/**
    The model's keychain access over the core's keychain (the Secret Service in the application):
    reads follow the core's rules (nothing while the online services are off, nothing on a
    failure), and a removal that fails leaves the items as they were, unreported. Any thread.
*/
class SystemKeychainAccess final : public KeychainAccess {
public:
    explicit SystemKeychainAccess(std::shared_ptr<Keychain> keychain) : keychain_(std::move(keychain)) {}

    std::optional<Item> read(const std::string& service) override;
    void remove(const std::string& service) override;

private:
    std::shared_ptr<Keychain> keychain_;
};

} // namespace tolvane
