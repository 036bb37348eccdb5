#include "ui/paint/Blur.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tolvane {
namespace {

/**
    The widths of three boxes whose succession matches a Gaussian of `sigma`: the ideal width
    rounded down to an odd number for the first few passes and up for the rest, so the variances
    add up to sigma².
*/
std::array<int, 3> boxRadii(double sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round(
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

/** One box pass along a line of `count` values `step` apart in `from`, written in a row to `to`. */
void boxLine(const uchar* from, uchar* to, int count, qsizetype step, int radius) {
    const int width = 2 * radius + 1;
    // Beyond the edges lies nothing: a shadow fades out past the picture's border.
    int sum = 0;
    for (int i = 0; i <= std::min(radius, count - 1); ++i)
        sum += from[i * step];
    for (int i = 0; i < count; ++i) {
        to[i] = static_cast<uchar>((sum + width / 2) / width);
        const int enter = i + radius + 1;
        const int leave = i - radius;
        if (enter < count)
            sum += from[enter * step];
        if (leave >= 0)
            sum -= from[leave * step];
    }
}

} // namespace

double Blur::spread(double radius) {
    // Three standard deviations hold all but a thousandth of the Gaussian.
    return radius > 0 ? 1.5 * radius + 1 : 0;
}

void Blur::blurAlpha(uchar* bits, int width, int height, qsizetype stride, double sigma) {
    if (sigma <= 0 || width <= 0 || height <= 0)
        return;
    std::vector<uchar> line(static_cast<std::size_t>(std::max(width, height)));
    for (int radius : boxRadii(sigma)) {
        if (radius <= 0)
            continue;
        for (int y = 0; y < height; ++y) {
            uchar* row = bits + y * stride;
            boxLine(row, line.data(), width, 1, radius);
            std::copy_n(line.data(), width, row);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(bits + x, line.data(), height, stride, radius);
            for (int y = 0; y < height; ++y)
                bits[y * stride + x] = line[static_cast<std::size_t>(y)];
        }
    }
}

QImage Blur::shadowOf(const QImage& picture, const QColor& colour, double sigma) {
    QImage coverage = picture.convertToFormat(QImage::Format_Alpha8);
    blurAlpha(coverage.bits(), coverage.width(), coverage.height(), coverage.bytesPerLine(), sigma);
    QImage shadow(picture.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(picture.devicePixelRatio());
    shadow.fill(colour);
    QPainter painter(&shadow);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QRectF(QPointF(), shadow.deviceIndependentSize()), coverage);
    return shadow;
}

} // namespace tolvane
