#include "ui/style/Fonts.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/paint/DrawList.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The bundled fonts must register first, or QFontInfo would report whatever face the system
// substitutes. Semibold resolves to Bold, and the alternate face is expected in Bold even when
// asked for regular.
TEST(Fonts, EachFaceIsItsEmbeddedStandIn) {
    ASSERT_TRUE(Fonts::registerBundled());
    const struct {
        FontSpec style;
        const char* family;
        int weight;
    } cases[] = {
        {{FontFace::condensed, 20}, "Roboto Condensed", QFont::Bold},
        {{FontFace::alternate, 11, FontWeight::regular}, "Roboto", QFont::Bold},
        {{FontFace::system, 10}, "Roboto", QFont::Normal},
        {{FontFace::system, 11, FontWeight::medium}, "Roboto", QFont::Medium},
        {{FontFace::system, 10, FontWeight::semibold}, "Roboto", QFont::Bold},
    };
    for (const auto& c : cases) {
        const QFontInfo info(Fonts::font(c.style));
        EXPECT_EQ(info.family(), c.family) << c.family << " " << c.weight;
        EXPECT_EQ(info.weight(), c.weight) << c.family << " " << c.weight;
        EXPECT_FALSE(info.italic());
    }
}

/** The ink of "8888" drawn at `size` on an image of `dpi`. */
QRect inkOf(double size, int dpi) {
    // DPI is converted to dots per metre (one inch is 0.0254 m): 96 dpi gives qRound(3779.5) =
    // 3780.
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawList{{DrawList::Text{QStringLiteral("8888"), FontSpec{FontFace::system, size}, Qt::white,
                             QPointF(10, 30), TextAnchor::leading}}}
        .paint(painter);
    return test::inkBounds(image);
}

// The ink bounds at 72, 120 and 192 dpi must equal those at 96, which means a font size is a pixel
// size, not a point size.
TEST(Fonts, SizesArePixelsWhateverTheResolution) {
    const QRect reference = inkOf(11, 96);
    for (int dpi : {72, 120, 192})
        EXPECT_EQ(inkOf(11, dpi), reference) << dpi;
    EXPECT_EQ(QFontInfo(Fonts::font({FontFace::system, 11})).pixelSize(), 11);
}

TEST(Fonts, FractionalSizesDrawExactly) {
    // Fonts::exact returns a font with an integer pixel size and a scale; their product must be
    // 10.5. A whole size such as 11 needs no scaling, so its scale is 1.
    const auto [font, scale] = Fonts::exact({FontFace::system, 10.5});
    EXPECT_NEAR(font.pixelSize() * scale, 10.5, 1e-9);
    const double ascent11 = QFontMetricsF(Fonts::font({FontFace::system, 11})).ascent();
    EXPECT_NEAR(QFontMetricsF(font).ascent() * scale, ascent11 * 10.5 / 11, 0.05);
    EXPECT_EQ(Fonts::exact({FontFace::system, 11}).scale, 1);

    const double width10 = inkOf(10, 96).width();
    const double width11 = inkOf(11, 96).width();
    const double widthBetween = inkOf(10.5, 96).width();
    EXPECT_GT(widthBetween, width10);
    EXPECT_LT(widthBetween, width11);
    // 21 is twice 10.5, so the ink should be twice as wide, within 1.5 pixels of rounding.
    EXPECT_NEAR(inkOf(21, 96).width(), 2 * widthBetween, 1.5);
}

TEST(Fonts, DigitsShareOneWidthSoChangingNumbersStayInPlace) {
    for (const FontSpec& style :
         {FontSpec{FontFace::system, 10}, FontSpec{FontFace::system, 11, FontWeight::medium},
          FontSpec{FontFace::condensed, 24}, FontSpec{FontFace::alternate, 11}}) {
        const QFontMetricsF metrics(Fonts::font(style));
        const double zero = metrics.horizontalAdvance(QStringLiteral("0"));
        // Every digit's advance must match "0" within 0.01 px, so changing numbers do not shift
        // the text.
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_NEAR(metrics.horizontalAdvance(QString(QChar(digit))), zero, 0.01) << digit;
    }
}

TEST(Fonts, LetterSpacingAddsItsPixelsAfterEachCharacter) {
    FontSpec plain{FontFace::alternate, 11};
    FontSpec spaced = plain;
    spaced.letterSpacing = 1.2;
    const QString key = QStringLiteral("DECK");
    const double added = QFontMetricsF(Fonts::font(spaced)).horizontalAdvance(key) -
                         QFontMetricsF(Fonts::font(plain)).horizontalAdvance(key);
    // Four characters times 1.2 px gives 4.8 px added in total.
    EXPECT_NEAR(added, 4 * 1.2, 0.05);
    // The same pixels when the size is fractional and the font is drawn scaled.
    spaced.size = plain.size = 10.5;
    const auto widthOf = [&](const FontSpec& style) {
        const auto [font, scale] = Fonts::exact(style);
        return QFontMetricsF(font).horizontalAdvance(key) * scale;
    };
    EXPECT_NEAR(widthOf(spaced) - widthOf(plain), 4 * 1.2, 0.05);
}

} // namespace
} // namespace tolvane
