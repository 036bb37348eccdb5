#pragma once

#include <cstdint>
#include <vector>

namespace tolvane {

/** PNG data as images are checked before they are handed to the desktop. */
namespace PngImage {

/**
    Whether `bytes` decode as a whole PNG image, every pixel read. Images larger than 8192 pixels a
    side count as not decoding: nothing shown as artwork is that large, and decoding one would
    take gigabytes. Pure; any thread.
*/
bool decodes(const std::vector<std::uint8_t>& bytes);

} // namespace PngImage
} // namespace tolvane
