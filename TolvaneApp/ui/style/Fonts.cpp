#include "ui/style/Fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>
#include <QString>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr const char* bundledFiles[] = {
    ":/fonts/Roboto-Regular.ttf",
    ":/fonts/Roboto-Medium.ttf",
    ":/fonts/Roboto-Bold.ttf",
    ":/fonts/RobotoCondensed-Bold.ttf",
};

QFont::Weight qtWeight(const FontSpec& style) {
    if (style.face != FontFace::system)
        return QFont::Bold;
    switch (style.weight) {
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        // Roboto has no semibold face: the bold one rather than a medium face thickened by the
        // rasteriser, which looks different on every machine.
    case FontWeight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

QFont fontAt(const FontSpec& style, int pixels, double letterSpacing) {
    QFont font(QString::fromLatin1(style.face == FontFace::condensed ? "Roboto Condensed" : "Roboto"));
    font.setWeight(qtWeight(style));
    font.setPixelSize(std::max(pixels, 1));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Hinting would snap glyphs to whole pixels, differently on each screen and at each scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

bool Fonts::registerBundled() {
    static const bool registered = [] {
        bool all = true;
        for (const char* file : bundledFiles) {
            // Stored uncompressed, the resource's own bytes are handed over rather than a copy.
            const QByteArray data = QResource(QString::fromLatin1(file)).uncompressedData();
            all = QFontDatabase::addApplicationFontFromData(data) >= 0 && all;
        }
        return all;
    }();
    return registered;
}

QFont Fonts::font(const FontSpec& style) {
    return fontAt(style, static_cast<int>(std::lround(style.size)), style.letterSpacing);
}

Fonts::Exact Fonts::exact(const FontSpec& style) {
    if (style.size == std::round(style.size))
        return {font(style), 1};
    // Sixteen times larger: glyphs scaled down from it keep the fractional size to 1/32 pixel.
    const int pixels = static_cast<int>(std::lround(style.size * 16));
    const double scale = style.size / pixels;
    return {fontAt(style, pixels, style.letterSpacing / scale), scale};
}

} // namespace tolvane
