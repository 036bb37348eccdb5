#pragma once

#include "platform/keychain/KeychainLibrary.h"
#include "platform/modules/ModuleLoader.h"

namespace tolvane {

/**
    The keychain module, libtolvane-keychain.so: libsecret with GIO and the libraries they bring,
    which nothing needs before the first Mixcloud sign-in, post or look at the account. Loaded by
    ModuleLoader on the first call of library(). Any thread.
*/
namespace KeychainModule {

constexpr ModuleLoader::Module module{"libtolvane-keychain.so", KeychainLibrary::entryName,
                                      KeychainLibrary::interfaceVersion, "keyring",
                                      "keep the Mixcloud sign-in in the keyring"};

/**
    The running program's module. Throws KeychainError with ModuleError's words on every call when
    it could not be loaded: to its callers a missing module is a keychain that cannot be asked.
*/
const KeychainLibrary& library();

} // namespace KeychainModule
} // namespace tolvane
