#pragma once

#include "platform/media/MediaLibrary.h"
#include "platform/modules/ModuleLoader.h"

namespace tolvane {

/**
    The media module, libtolvane-media.so: FFmpeg and TagLib, which bring over a hundred shared
    libraries that nothing needs before the first copy, export, probe or tagging. Loaded by
    ModuleLoader on the first call of library(). Any thread.
*/
namespace MediaModule {

constexpr ModuleLoader::Module module{"libtolvane-media.so", MediaLibrary::entryName,
                                      MediaLibrary::interfaceVersion, "media",
                                      "make AAC and Apple Lossless files"};

/** The running program's module. Throws ModuleError on every call when it could not be loaded. */
const MediaLibrary& library();

} // namespace MediaModule
} // namespace tolvane
