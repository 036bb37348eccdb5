#pragma once

#include <filesystem>
#include <string>

namespace tolvane {

/**
    A shared library of ours that the program opens with dlopen the first time it is needed, so
    that what it links (FFmpeg, libcurl and the libraries they bring) stays out of the program's
    start: the dynamic loader's work on them was most of the time before the window showed.

    A module lies in lib/tolvane/ beside the program's folder, in the build tree (build/bin and
    build/lib/tolvane) as in an installed tree (bin and lib/tolvane). It exports one function,
    `entryName`, taking an interface version and giving its library, or null for another version:
    module and program come from one build, and a module of another is refused. A module is opened
    once and never closed, as the libraries it links keep state for the process's life. Any thread;
    not copyable.
*/
class ModuleLoader {
public:
    /** What names and describes one module. */
    struct Module {
        const char* fileName;  ///< "libtolvane-media.so"
        const char* entryName; ///< the exported function
        int interfaceVersion;
        const char* name;    ///< for the error: "media" in "Tolvane's media module"
        const char* purpose; ///< for the error: what reinstalling brings back
    };
    using Entry = const void* (*)(int interfaceVersion);

    /** Where the module file `fileName` of the program at `executable` lies. */
    static std::filesystem::path location(const std::filesystem::path& executable,
                                          const std::string& fileName);

    /**
        Opens `module` from `file` and gives what its entry returns. Throws ModuleError, naming the
        file, the loader's reason and the remedy, when the file is missing, does not load (a
        library it needs is missing) or is not that module of this build.
    */
    static const void* open(const Module& module, const std::filesystem::path& file);

    /** Opens `module` beside the running program; a failure is kept for library(). */
    explicit ModuleLoader(const Module& module);
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    /** The module's library; throws ModuleError on every call when it could not be opened. */
    const void* library() const;

private:
    const void* library_ = nullptr;
    std::string error_;
};

} // namespace tolvane
