#pragma once

#include <optional>
#include <string>

namespace tolvane {

/** Reads the user's stored secrets, and removes them when the user asks; the model never writes them. */
class KeychainAccess {
public:
    struct Item {
        std::string account;
        std::string secret;
    };

    virtual ~KeychainAccess() = default;

    /**
        The item stored for the service, or nothing when there is none or the process has its online
        services switched off. Never shows anything and never throws.
    */
    virtual std::optional<Item> read(const std::string& service) = 0;
    /** Removes every item of the service; none, a locked keychain or a failure is not reported. */
    virtual void remove(const std::string& service) = 0;
};

} // namespace tolvane
