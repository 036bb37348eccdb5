#pragma once

#include <optional>
#include <string>

namespace tolvane {

/** Reads the user's stored secrets, and removes the Mixcloud account on Disconnect; the model writes none. */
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
    /**
        Removes every item of the service; none stored is no error. Throws an exception whose
        what() says why when the keychain kept an item or could not be asked.
    */
    virtual void remove(const std::string& service) = 0;
};

} // namespace tolvane
