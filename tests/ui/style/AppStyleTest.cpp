#include "ui/style/AppStyle.h"

#include "ui/style/Palette.h"

#include <QApplication>
#include <QFontInfo>
#include <QStyle>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The test program applies the style as the application does.
TEST(AppStyle, FusionInTheAppsDarkColoursWithTheSystemFace) {
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), Palette::panel());
    EXPECT_EQ(palette.color(QPalette::WindowText), Palette::chalk());
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), Palette::grey());
    const QFontInfo font(QApplication::font());
    EXPECT_EQ(font.family(), "Roboto");
    EXPECT_EQ(font.pixelSize(), 13);
}

} // namespace
} // namespace tolvane
