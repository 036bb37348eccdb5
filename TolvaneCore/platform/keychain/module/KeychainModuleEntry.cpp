// The keychain module's one exported function: the library the core loads on first use.

#include "platform/keychain/KeychainLibrary.h"
#include "platform/keychain/module/LibsecretItems.h"

namespace tolvane {
namespace {

// The library the core gets from the module. Each method passes the call straight to
// LibsecretItems, so this object holds no state.
class ModuleLibrary final : public KeychainLibrary {
public:
    std::optional<Keychain::Item> find(std::string_view service) const override {
        return LibsecretItems::find(service);
    }
    void removeAll(std::string_view service, std::optional<std::string_view> keptAccount) const override {
        LibsecretItems::removeAll(service, keptAccount);
    }
    void add(std::string_view service, std::string_view account, std::string_view secret) const override {
        LibsecretItems::add(service, account, secret);
    }
};

} // namespace
} // namespace tolvane

// Hands out the library only to a caller built with the same interfaceVersion; on a mismatch it
// returns null.
extern "C" __attribute__((visibility("default"))) const void* tolvane_keychain_library(int interfaceVersion) {
    // A function-local static: it is built once on the first call and lives until the process
    // ends.
    static const tolvane::ModuleLibrary library;
    return interfaceVersion == tolvane::KeychainLibrary::interfaceVersion ? &library : nullptr;
}
