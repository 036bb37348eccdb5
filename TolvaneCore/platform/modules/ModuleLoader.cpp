/*
 * Finds and opens a module. location() builds its path from the program's folder, and open() loads
 * the file with dlopen and asks its entry for the library. The constructor does both for the
 * running program and keeps the text of any ModuleError, so that library() can throw it again on
 * each later call.
 */
#include "platform/modules/ModuleLoader.h"

#include "platform/modules/ModuleError.h"

#include <dlfcn.h>
#include <system_error>

namespace tolvane {
namespace {

ModuleError unusable(const ModuleLoader::Module& module, const std::string& why) {
    return ModuleError("cannot load Tolvane's " + std::string(module.name) + " module: " + why +
                       ". Reinstall Tolvane to " + module.purpose + ".");
}

} // namespace

std::filesystem::path ModuleLoader::location(const std::filesystem::path& executable,
                                             const std::string& fileName) {
    // For example, /opt/t/bin/tolvane with libtolvane-media.so gives
    // /opt/t/bin/../lib/tolvane/libtolvane-media.so, which lexical normalization turns into
    // /opt/t/lib/tolvane/libtolvane-media.so.
    return (executable.parent_path() / "../lib/tolvane" / fileName).lexically_normal();
}

const void* ModuleLoader::open(const Module& module, const std::filesystem::path& file) {
    // RTLD_NOW makes a missing symbol fail here, with dlerror's text, instead of at its first
    // call; RTLD_LOCAL keeps the module's symbols out of the global lookup.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        throw unusable(module, why != nullptr ? why : file.string());
    }
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, module.entryName));
    const void* library = entry != nullptr ? entry(module.interfaceVersion) : nullptr;
    if (library == nullptr) {
        ::dlclose(handle);
        throw unusable(module, file.string() + " is not the " + module.name + " module of this build");
    }
    return library;
}

ModuleLoader::ModuleLoader(const Module& module) {
    std::error_code error;
    // Reading the /proc/self/exe link gives the running program's path regardless of the directory
    // it was started from.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    try {
        if (error)
            throw unusable(module, "the program's own location is unknown (" + error.message() + ")");
        library_ = open(module, location(executable, module.fileName));
    } catch (const ModuleError& unloaded) {
        error_ = unloaded.what();
    }
}

const void* ModuleLoader::library() const {
    if (library_ == nullptr)
        throw ModuleError(error_);
    return library_;
}

} // namespace tolvane
