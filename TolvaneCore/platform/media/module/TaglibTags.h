#pragma once

#include "platform/media/M4aTags.h"

#include <filesystem>
#include <vector>

namespace tolvane {

/** M4aTags's work through TagLib; M4aTags says what each function does. */
namespace TaglibTags {

bool isMpeg4Audio(const std::filesystem::path& file);
void replaceItems(const std::filesystem::path& file, const std::vector<M4aItem>& items);

} // namespace TaglibTags
} // namespace tolvane
