#pragma once

#include "platform/keychain/Keychain.h"

#include <optional>
#include <string_view>

namespace tolvane {

/**
    What the keychain module, libtolvane-keychain.so, does for the core through libsecret: the
    three operations of LibsecretKeychain, which reaches the Secret Service through this interface
    alone and keeps their contract.

    The module and the program come from one build and share this header: raise interfaceVersion
    with every change to this class or to the types it passes. Any thread; the library lives as
    long as the process.
*/
class KeychainLibrary {
public:
    static constexpr int interfaceVersion = 1;
    /** The function the module exports (see ModuleLoader). */
    static constexpr const char* entryName = "tolvane_keychain_library";

    virtual std::optional<Keychain::Item> find(std::string_view service) const = 0;
    virtual void removeAll(std::string_view service, std::optional<std::string_view> keptAccount) const = 0;
    virtual void add(std::string_view service, std::string_view account, std::string_view secret) const = 0;

protected:
    ~KeychainLibrary() = default;
};

} // namespace tolvane
