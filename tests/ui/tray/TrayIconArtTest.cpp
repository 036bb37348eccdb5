/*
 * Checks that each tray symbol stays readable at the tray icon sizes on white, light grey, dark
 * grey and black panels. An sRGB relative luminance and its contrast ratio are computed per pixel.
 * Each icon is composited over a solid panel colour, and the bounding box of pixels at 3:1 or more
 * must span most of the icon. Inside a smaller circle, the same check is run against the plate
 * colour. A separate test draws every state and size on each panel into one sheet for a person to
 * look at.
 */
#include "ui/tray/TrayIconArt.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

/** Relative luminance of an sRGB colour, as contrast ratios are defined on it. */
double luminance(const QColor& colour) {
    // Undoes the sRGB curve: channels at or below 0.04045 are linear with a slope of 1/12.92, and
    // those above follow the 2.4 power. The weighted sum then favours green, as relative luminance
    // does.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    // The ratio puts the lighter colour on top, so argument order does not matter. It ranges from
    // 1 for equal colours to (1 + 0.05) / (0 + 0.05) = 21 for white on black.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QImage over(const QColor& panel, const QImage& icon) {
    QImage image(icon.size(), QImage::Format_ARGB32);
    image.fill(panel);
    QPainter painter(&image);
    painter.drawImage(0, 0, icon);
    return image;
}

/** The extent of the pixels that stand out from `from` by 3:1 or more, the least a symbol needs. */
QRect readable(const QImage& image, const QColor& from, double withinRadius) {
    QRect extent;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) < withinRadius &&
                contrast(image.pixelColor(x, y), from) >= 3)
                extent |= QRect(x, y, 1, 1);
    return extent;
}

const struct Panel {
    const char* name;
    QColor colour;
} panels[] = {
    {"white", QColor(255, 255, 255)},
    {"light grey", QColor(220, 220, 220)},
    {"dark grey", QColor(48, 48, 48)},
    {"black", QColor(0, 0, 0)},
};

const struct State {
    const char* name;
    Symbol symbol;
} states[] = {
    {"idle", Symbol::recordCircle},
    {"message", Symbol::exclamationmarkCircle},
    {"recording", Symbol::stopCircleFill},
};

TEST(TrayIconArt, EachStateStandsOutOnLightAndDarkPanels) {
    // Checks every combination of size in TrayIconArt::sizes, state and panel.
    for (const int size : TrayIconArt::sizes)
        for (const auto& state : states) {
            const QImage icon = TrayIconArt::image(state.symbol, size);
            ASSERT_EQ(icon.size(), QSize(size, size));
            for (const auto& panel : panels) {
                SCOPED_TRACE(testing::Message() << state.name << " at " << size << " on " << panel.name);
                // Most of the icon's breadth reads against the panel, not a speck in its middle.
                const QRect shape = readable(over(panel.colour, icon), panel.colour, size);
                EXPECT_GE(shape.width(), 0.6 * size);
                EXPECT_GE(shape.height(), 0.6 * size);
                // And the symbol reads against its own disc.
                const QRect symbol = readable(over(panel.colour, icon), Palette::plate(), size / 2.0 - 1);
                EXPECT_GE(symbol.width(), 0.5 * size);
            }
        }
}

TEST(TrayIconArt, Renders) {
    // Each state at the tray's sizes, one row per panel colour.
    constexpr int cell = 40;
    // Three states times the four sizes listed below give 12 cells of 40, so the sheet is 480 ×
    // 160 for four panels.
    const int columns = static_cast<int>(std::size(states) * 4);
    QImage sheet(columns * cell, static_cast<int>(std::size(panels)) * cell, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (std::size_t row = 0; row < std::size(panels); ++row) {
        painter.fillRect(QRect(0, static_cast<int>(row) * cell, sheet.width(), cell), panels[row].colour);
        int column = 0;
        for (const auto& state : states)
            for (const int size : {16, 22, 24, 32}) {
                // Each icon is centred in its cell. For example, a 22-pixel icon is inset (40 -
                // 22) / 2 = 9 pixels on each side.
                const QPoint at(column++ * cell + (cell - size) / 2,
                                static_cast<int>(row) * cell + (cell - size) / 2);
                painter.drawImage(at, TrayIconArt::image(state.symbol, size));
            }
    }
    // The painter is ended before saving, so every drawImage has landed in the sheet that is saved
    // and scaled.
    painter.end();
    test::saveArtifact(sheet, "tray-icon-states");
    // Scaling by 4 gives a 1920 × 640 copy for inspecting single pixels.
    test::saveArtifact(sheet.scaled(sheet.size() * 4), "tray-icon-states-enlarged");
}

} // namespace
} // namespace tolvane
