/*
 * Forwards each Keychain operation unchanged to the keychain module's library.
 * KeychainModule::library() is called anew each time, so a module that cannot load shows up as
 * KeychainError from whichever operation is tried.
 */
#include "platform/keychain/LibsecretKeychain.h"

#include "platform/keychain/KeychainModule.h"

namespace tolvane {

std::optional<Keychain::Item> LibsecretKeychain::find(std::string_view service) {
    return KeychainModule::library().find(service);
}

void LibsecretKeychain::removeAll(std::string_view service, std::optional<std::string_view> keptAccount) {
    KeychainModule::library().removeAll(service, keptAccount);
}

void LibsecretKeychain::add(std::string_view service, std::string_view account, std::string_view secret) {
    KeychainModule::library().add(service, account, secret);
}

} // namespace tolvane
