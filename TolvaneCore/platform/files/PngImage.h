#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

/** PNG data as images are checked before they are handed to the desktop. */
namespace PngImage {

/** An image's pixels, row by row, four bytes each: red, green, blue and alpha, not premultiplied. */
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/**
    The pixels of `bytes`, or nothing when they do not decode as a whole PNG image. Images larger
    than 8192 pixels a side count as not decoding: nothing shown as artwork is that large, and
    decoding one would take gigabytes. Pure; any thread.
*/
std::optional<Pixels> decode(const std::vector<std::uint8_t>& bytes);

/** Whether `bytes` decode as a whole PNG image, every pixel read (see decode()). */
bool decodes(const std::vector<std::uint8_t>& bytes);

} // namespace PngImage
} // namespace tolvane
