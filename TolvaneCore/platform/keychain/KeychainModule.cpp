/*
 * Hands out the keychain module's library. A function-local static ModuleLoader is built on the
 * first call, and load failures are rethrown as KeychainError.
 */
#include "platform/keychain/KeychainModule.h"

#include "platform/keychain/KeychainError.h"
#include "platform/modules/ModuleError.h"

namespace tolvane::KeychainModule {

const KeychainLibrary& library() {
    static const ModuleLoader loader(module);
    try {
        return *static_cast<const KeychainLibrary*>(loader.library());
    } catch (const ModuleError& error) {
        throw KeychainError(error.what());
    }
}

} // namespace tolvane::KeychainModule
