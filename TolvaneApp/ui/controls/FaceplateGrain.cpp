#include "ui/controls/FaceplateGrain.h"

#include <mutex>
#include <random>

namespace tolvane {
namespace {

std::mutex seedLock;
std::optional<std::uint64_t> fixedSeed; // once set, by fixSeed() or the first use, never changed

std::uint64_t sharedSeed() {
    const std::lock_guard lock(seedLock);
    if (!fixedSeed)
        fixedSeed = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    return *fixedSeed;
}

} // namespace

QImage FaceplateGrain::make(std::uint64_t seed) {
    std::mt19937_64 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QImage image(pixels, pixels, QImage::Format_Grayscale8);
    for (int y = 0; y < pixels; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < pixels; ++x)
            row[x] = static_cast<uchar>(byte(generator));
    }
    image.setDevicePixelRatio(scale);
    return image;
}

const QImage& FaceplateGrain::shared() {
    static const QImage image = make(sharedSeed());
    return image;
}

bool FaceplateGrain::fixSeed(std::uint64_t seed) {
    const std::lock_guard lock(seedLock);
    // The first seed stays: a later one would change the pictures of whoever fixed it before.
    if (!fixedSeed)
        fixedSeed = seed;
    return *fixedSeed == seed;
}

} // namespace tolvane
