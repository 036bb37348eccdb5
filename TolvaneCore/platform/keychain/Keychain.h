#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    The user's keychain: password items found by their service name, each holding an account
    name and a secret. Backends: LibsecretKeychain (the Secret Service, items with the attributes
    "service" and "account"; never a plain-text fallback) and MemoryKeychain (tests and sample
    runs). Callers use the three operations below, not the backend's own members: they keep the
    application's rules (reads only while `liveServices` is on, store replaces).

    Backends are synchronous and may be called from any thread; a call may wait for the user to
    unlock the keyring. Failures throw KeychainError. A backend outlives every caller it serves.
*/
class Keychain {
public:
    struct Item {
        std::string account;
        std::string secret;
        friend bool operator==(const Item&, const Item&) = default;
    };

    virtual ~Keychain() = default;

    /**
        One item of `service` (the first the keychain gives), or none when there is none or it
        lacks its account or its secret. The secret is its bytes read as UTF-8, a bad sequence
        becoming U+FFFD.
    */
    virtual std::optional<Item> find(std::string_view service) = 0;
    /** Removes every item of `service`, or every one but those of `keptAccount`; none is no error. */
    virtual void removeAll(std::string_view service, std::optional<std::string_view> keptAccount = {}) = 0;
    /** Adds one item. */
    virtual void add(std::string_view service, std::string_view account, std::string_view secret) = 0;
};

/**
    The item of `service`; nothing while `liveServices` is off (without touching the keychain),
    when there is none, or when the keychain cannot be asked.
*/
std::optional<Keychain::Item> keychainRead(Keychain& keychain, std::string_view service);

/** Removes the items of `service`; a missing item or a failure is not looked at. */
void keychainDelete(Keychain& keychain, std::string_view service);

/**
    Replaces the items of `service` with one holding `account` and `secret`. The new item is added
    before the others go, so a refused add keeps what the keychain held. Throws KeychainError when
    the item could not be added, so a caller never reports as kept what the keychain lost.
*/
void keychainStore(Keychain& keychain, std::string_view service, std::string_view account,
                   std::string_view secret);

} // namespace tolvane
