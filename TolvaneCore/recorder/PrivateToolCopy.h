#pragma once

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The recorder tool copied out of a running AppImage. The AppImage runtime serves the
    application from a temporary mount that vanishes when the application quits, so a tool
    started from there would die with it and take the recording with it; a copy in a folder of
    the user's own keeps recording after "Keep Recording".

    The folder must be a real directory (not a link) that this user owns and nobody else may
    write or read, or it is not used: anyone who could replace the copy could run code as the
    user. Blocking file work; any thread, one caller at a time.
*/
namespace PrivateToolCopy {

/** "recorder" in the application support folder. */
std::filesystem::path folder();

/**
    A copy of `tool` in `folder` (made when missing, replaced when it differs), ready to start;
    nothing when the folder fails its checks or the copy cannot be made.
*/
std::optional<std::filesystem::path> of(const std::filesystem::path& tool,
                                        const std::filesystem::path& folder = PrivateToolCopy::folder());

} // namespace PrivateToolCopy
} // namespace tolvane
