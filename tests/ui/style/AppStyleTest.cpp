/*
 * Checks the application style as the test program applies it: a QProxyStyle over Fusion, the
 * app's palette colours for window, text and disabled text, a 13-pixel Roboto font, and that the
 * proxy's toolbar extension arrow matches Fusion's pixel for pixel in both layout directions.
 */
#include "ui/style/AppStyle.h"

#include "ui/style/Palette.h"

#include <QApplication>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The test program applies the style as the application does.
TEST(AppStyle, FusionInTheAppsDarkColoursWithTheSystemFace) {
    // qobject_cast yields null when the application style is not a proxy, so the assert stops
    // before baseStyle() is reached.
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), "fusion");
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), Palette::panel());
    EXPECT_EQ(palette.color(QPalette::WindowText), Palette::chalk());
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), Palette::grey());
    const QFontInfo font(QApplication::font());
    EXPECT_EQ(font.family(), "Roboto");
    EXPECT_EQ(font.pixelSize(), 13);
}

TEST(AppStyle, TheMenuBarsExtensionArrowIsFusionsOwn) {
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QStyleOption option;
        option.direction = direction;
        const QIcon ours = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        const QIcon fusion =
            style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        ASSERT_EQ(ours.availableSizes(), fusion.availableSizes()) << direction;
        // Both pixmaps are converted to one format, so that only pixel values are compared, never
        // their storage formats.
        for (const QSize size : fusion.availableSizes())
            EXPECT_EQ(ours.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      fusion.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied))
                << direction << " " << size.width();
    }
}

} // namespace
} // namespace tolvane
