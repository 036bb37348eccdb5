#include "platform/files/PngImage.h"

#include <png.h>

namespace tolvane {
namespace {

constexpr png_uint_32 largestSide = 8192;

} // namespace

bool PngImage::decodes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty())
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return false;
    if (image.width == 0 || image.height == 0 || image.width > largestSide || image.height > largestSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // Finishing frees the reader's state whether it succeeds or not.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

} // namespace tolvane
