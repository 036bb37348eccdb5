#pragma once

#include <filesystem>

namespace tolvane {

/**
    Whether a file holds AAC audio, from its container's header through libavformat: true when the
    file opens as audio (MPEG-4 audio, an ADTS stream or CAF) and its first audio stream is AAC.
    Only the containers that can carry AAC are tried, so a file that claims to be, say, a playlist
    never makes FFmpeg open anything else. Only regular files are opened: a pipe would block the
    probe. libavformat is in the media module, loaded on first use (MediaModule): without the
    module the answer is false. Any thread; never throws.
*/
namespace AacProbe {

bool isAAC(const std::filesystem::path& path) noexcept;

} // namespace AacProbe
} // namespace tolvane
