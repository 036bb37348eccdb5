// The icon the install rules install is the icon art, at every size of the icon theme.

#include "ui/snapshot/IconArt.h"
#include "fixtures/TestEnvironment.h"
#include "ui/fixtures/Offscreen.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

/** The largest difference of one channel between two images of one size. */
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = test::pixelAt(a, x, y), q = test::pixelAt(b, x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    return largest;
}

TEST(IconArt, TheInstalledIconsAreTheArtAtEachThemeSize) {
    for (const int size : IconArt::themeSizes) {
        SCOPED_TRACE(size);
        const auto file = test::sourceDir() / "App/icons/hicolor" /
                          (std::to_string(size) + "x" + std::to_string(size)) / "apps/tolvane.png";
        const QImage installed(QString::fromStdString(file.string()));
        ASSERT_EQ(installed.size(), QSize(size, size)) << "scripts/draw-icon writes the icons";
        const QImage art = IconArt::render(size);
        EXPECT_LE(largestDifference(installed, art), 2) << "the art changed: run scripts/draw-icon";
        EXPECT_EQ(test::pixelAt(installed, 0, 0).alpha(), 0);
        EXPECT_EQ(test::pixelAt(installed, size / 2, size / 2).alpha(), 255);
    }
    const QImage embedded(QString::fromStdString((test::sourceDir() / "App/tolvane.png").string()));
    EXPECT_LE(largestDifference(embedded, IconArt::render(256)), 2);
}

TEST(IconArt, ScalesWithTheWidthOnlyAndLeavesTheMarginClear) {
    const QImage wide =
        test::renderPainting({400, 600}, [](QPainter& painter) { IconArt::draw(400).paint(painter); });
    const QRect ink = test::inkBounds(wide);
    // Only the plate's blurred shadow (4.8 pixels, moved 4.8 down) reaches past the plate.
    EXPECT_GE(ink.left(), static_cast<int>(0.098 * 400) - 10);
    EXPECT_LE(ink.right(), static_cast<int>(0.902 * 400) + 10);
    EXPECT_GE(ink.top(), static_cast<int>(0.098 * 400) - 10);
    EXPECT_LE(ink.bottom(), static_cast<int>(0.902 * 400) + 16);
}

} // namespace
} // namespace tolvane
