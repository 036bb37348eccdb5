#pragma once

#include <filesystem>

namespace tolvane {

/** AacProbe's work through libavformat; AacProbe says what it does. */
namespace FfmpegProbe {

bool isAAC(const std::filesystem::path& path) noexcept;

} // namespace FfmpegProbe
} // namespace tolvane
