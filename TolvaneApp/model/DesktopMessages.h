#pragma once

#include "model/ports/DesktopServices.h"

#include <filesystem>
#include <string>

namespace tolvane {

/**
    What the user reads when the desktop did not do what was asked: whole sentences that name what
    was missing and the file or folder, `home` written "~" at the head of a folder. The one wording
    of every such failure, whichever window asked: the model shows them through showError(). Pure.
*/
namespace DesktopMessages {

std::string failed(const DesktopFailure& failure, const std::filesystem::path& home);

/** The clipboard did not take a file of Copy File. */
std::string clipboardRefused(const std::filesystem::path& file, const std::filesystem::path& home);

} // namespace DesktopMessages
} // namespace tolvane
