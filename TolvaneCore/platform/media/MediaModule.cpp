/*
 * Loads the module once, through a static ModuleLoader, and views its library as a MediaLibrary.
 */
#include "platform/media/MediaModule.h"

namespace tolvane::MediaModule {

const MediaLibrary& library() {
    static const ModuleLoader loader(module);
    return *static_cast<const MediaLibrary*>(loader.library());
}

} // namespace tolvane::MediaModule
