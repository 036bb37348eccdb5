#include "platform/media/MediaModule.h"

#include <dlfcn.h>
#include <string>
#include <system_error>

namespace tolvane::MediaModule {
namespace {

MediaModuleError unusable(const std::string& why) {
    return MediaModuleError("cannot load Tolvane's media module: " + why +
                            ". Reinstall Tolvane to make AAC and Apple Lossless files.");
}

/** The program's module, or why there is none: looked for once. */
struct Loaded {
    const MediaLibrary* library = nullptr;
    std::string error;
};

Loaded loadOnce() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {nullptr, unusable("the program's own location is unknown (" + error.message() + ")").what()};
    try {
        return {&load(location(executable)), {}};
    } catch (const MediaModuleError& unloaded) {
        return {nullptr, unloaded.what()};
    }
}

} // namespace

std::filesystem::path location(const std::filesystem::path& executable) {
    return (executable.parent_path() / "../lib/tolvane" / fileName).lexically_normal();
}

const MediaLibrary& load(const std::filesystem::path& file) {
    // Never closed: FFmpeg and TagLib keep state of their own for the process's life.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        throw unusable(why != nullptr ? why : file.string());
    }
    const auto entry = reinterpret_cast<MediaLibrary::Entry>(::dlsym(handle, MediaLibrary::entryName));
    const MediaLibrary* library = entry != nullptr ? entry(MediaLibrary::interfaceVersion) : nullptr;
    if (library == nullptr) {
        ::dlclose(handle);
        throw unusable(file.string() + " is not the media module of this build");
    }
    return *library;
}

const MediaLibrary& library() {
    static const Loaded loaded = loadOnce();
    if (loaded.library == nullptr)
        throw MediaModuleError(loaded.error);
    return *loaded.library;
}

} // namespace tolvane::MediaModule
