#pragma once

#include <stdexcept>
#include <string>

namespace tolvane {

/**
    The keychain could not be asked or did not do what it was asked: no Secret Service on the
    session bus, a locked keyring the user did not unlock, a refused write. what() says which
    operation failed and why; it never holds a secret.
*/
class KeychainError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tolvane
