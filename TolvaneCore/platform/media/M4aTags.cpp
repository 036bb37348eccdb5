/*
 * Both functions go straight to the media module, which is loaded on first use; a missing module
 * throws ModuleError.
 */
#include "platform/media/M4aTags.h"

#include "platform/media/MediaModule.h"

namespace tolvane::M4aTags {

bool isMpeg4Audio(const std::filesystem::path& file) {
    return MediaModule::library().isMpeg4Audio(file);
}

void replaceItems(const std::filesystem::path& file, const std::vector<M4aItem>& items) {
    MediaModule::library().replaceItems(file, items);
}

} // namespace tolvane::M4aTags
