#pragma once

#include "platform/keychain/Keychain.h"

namespace tolvane {

/**
    The keychain of the desktop session: the Secret Service (GNOME Keyring, KWallet's service)
    through libsecret. Items carry the attributes "service" and "account" in the generic schema
    that `secret-tool` also writes, so an item a user adds with
    `secret-tool store --label=… service "Tolvane Mixcloud app" account <client ID>` is found;
    they are matched by attributes alone, whatever schema wrote them. New items go to the default
    collection with the service as their label. Locked items are unlocked on the way, which may
    ask the user.

    Every call opens its own proxy of the service and holds no state between calls, so calls from
    several threads do not meet; the end of the session bus never ends the process. Failures, a
    missing Secret Service included, throw KeychainError. There is no fallback that would keep a
    secret anywhere else.
*/
class LibsecretKeychain final : public Keychain {
public:
    LibsecretKeychain() = default;
    LibsecretKeychain(const LibsecretKeychain&) = delete;
    LibsecretKeychain& operator=(const LibsecretKeychain&) = delete;

    std::optional<Item> find(std::string_view service) override;
    void removeAll(std::string_view service, std::optional<std::string_view> keptAccount = {}) override;
    void add(std::string_view service, std::string_view account, std::string_view secret) override;
};

} // namespace tolvane
