/*
 * Formats a status from its four bytes, read from the most significant; one unprintable byte falls
 * back to the plain decimal.
 */
#include "platform/audio/AudioStatusText.h"

#include <cstdint>

namespace tolvane {

std::string audioStatusText(AudioStatus status) {
    if (status == audioNoSoundServer)
        return "no sound server could be reached";
    const auto bits = static_cast<std::uint32_t>(status);
    std::string characters;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((bits >> shift) & 0xff);
        // A signed char makes high bytes negative, so they fail here too.
        if (byte < 0x20 || byte > 0x7e)
            return std::to_string(status);
        characters += byte;
    }
    return "'" + characters + "' (" + std::to_string(status) + ")";
}

} // namespace tolvane
