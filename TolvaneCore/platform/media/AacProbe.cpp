/*
 * Asks the media module. Any exception, such as a missing module, becomes false, which keeps the
 * noexcept promise.
 */
#include "platform/media/AacProbe.h"

#include "platform/media/MediaModule.h"

namespace tolvane::AacProbe {

bool isAAC(const std::filesystem::path& path) noexcept {
    try {
        return MediaModule::library().isAAC(path);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tolvane::AacProbe
