/*
 * Decodes PNG bytes from memory into 8-bit RGBA pixels with libpng's simplified API, refusing
 * empty input and zero or oversized sides after reading only the header; decodes() runs the same
 * full decode.
 */
#include "platform/files/PngImage.h"

#include <png.h>

namespace tolvane {
namespace {

constexpr png_uint_32 largestSide = 8192;

} // namespace

std::optional<PngImage::Pixels> PngImage::decode(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty())
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return std::nullopt;
    // Checked before any pixel buffer exists: an 8192×8192 image already needs 256 MiB of RGBA.
    if (image.width == 0 || image.height == 0 || image.width > largestSide || image.height > largestSide) {
        // This early return must free the state that begin_read left open.
        png_image_free(&image);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, so the buffer is width × height × 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    Pixels pixels{static_cast<int>(image.width), static_cast<int>(image.height),
                  std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // Finishing frees the reader's state whether it succeeds or not.
    if (png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr) == 0)
        return std::nullopt;
    return pixels;
}

bool PngImage::decodes(const std::vector<std::uint8_t>& bytes) {
    return decode(bytes).has_value();
}

} // namespace tolvane
