/*
 * Opens each named shared library with dlopen at most once per process and keeps either its handle
 * or the loader's reason in a map under a mutex. functions() resolves each requested name in order
 * and throws ModuleError at the first library or symbol it cannot find. preload() only opens the
 * library, so a later functions() call finds the entry already made.
 */
#include "platform/modules/SystemLibrary.h"

#include "platform/modules/ModuleError.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace tolvane::SystemLibrary {
namespace {

struct Opened {
    void* handle = nullptr;
    std::string error;
};

/** Each library's handle, or why it could not be opened; opened once, under the lock. */
const Opened& opened(const char* library) {
    static std::mutex lock;
    static std::map<std::string, Opened> libraries;
    const std::scoped_lock held(lock);
    // try_emplace adds an entry only for a name not seen before, and a failed open is kept as
    // well, so later calls return the same reason without calling dlopen again.
    auto [entry, added] = libraries.try_emplace(library);
    if (added) {
        entry->second.handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (entry->second.handle == nullptr) {
            const char* why = ::dlerror();
            // When dlerror gives no text, the reason is the library's own name.
            entry->second.error = why != nullptr ? why : library;
        }
    }
    // The reference stays valid because entries are never erased from the std::map.
    return entry->second;
}

} // namespace

std::vector<void*> functions(const char* library, std::span<const char* const> names) {
    const Opened& found = opened(library);
    if (found.handle == nullptr)
        throw ModuleError("cannot load the system library " + std::string(library) + ": " + found.error +
                          ". Install it with the system's package manager.");
    std::vector<void*> all;
    for (const char* name : names) {
        void* function = ::dlsym(found.handle, name);
        if (function == nullptr)
            throw ModuleError(
                "the system library " + std::string(library) + " has no " + name +
                ": it is older than Tolvane needs. Update it with the system's package manager.");
        all.push_back(function);
    }
    return all;
}

void preload(const char* library) {
    opened(library);
}

} // namespace tolvane::SystemLibrary
