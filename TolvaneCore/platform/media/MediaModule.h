#pragma once

#include "platform/media/MediaLibrary.h"
#include "platform/media/MediaModuleError.h"

#include <filesystem>

namespace tolvane {

/**
    Finds and loads the media module, libtolvane-media.so, the first time a copy, an export, a probe
    or a tagging needs it. FFmpeg and TagLib bring over a hundred shared libraries that nothing needs
    before the window shows, and the dynamic loader's work on them was most of the program's start;
    a process that never makes a copy never loads them.

    The module lies in lib/tolvane/ beside the program's folder, in the build tree (build/bin and
    build/lib/tolvane) as in an installed tree (bin and lib/tolvane). It is loaded once and never
    unloaded. Any thread.
*/
namespace MediaModule {

constexpr const char* fileName = "libtolvane-media.so";

/** Where the module of the program at `executable` lies. */
std::filesystem::path location(const std::filesystem::path& executable);

/**
    Loads the module at `file` and returns its library. Throws MediaModuleError, naming the file and
    the loader's reason, when the file is missing, does not load (a library it needs is missing) or
    is not a media module of this build.
*/
const MediaLibrary& load(const std::filesystem::path& file);

/**
    The running program's module, loaded on the first call. Throws MediaModuleError on every call
    when it could not be loaded.
*/
const MediaLibrary& library();

} // namespace MediaModule
} // namespace tolvane
