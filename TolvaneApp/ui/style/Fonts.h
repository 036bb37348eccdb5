#pragma once

#include <QFont>

namespace tolvane {

/** The faces the views name, each with what stands in for it on Linux. */
enum class FontFace {
    condensed, ///< "DINCondensed-Bold": Roboto Condensed Bold
    alternate, ///< "DINAlternate-Bold": Roboto Bold
    system,    ///< the system font: Roboto
};

/** Weights of the system font; the two display faces are always bold. */
enum class FontWeight { regular, medium, semibold, bold };

/** One use of a font as a view states it. Sizes and spacing in device-independent pixels. */
struct FontSpec {
    FontFace face = FontFace::system;
    double size = 13;
    FontWeight weight = FontWeight::regular;
    double letterSpacing = 0; ///< added after each character

    bool operator==(const FontSpec&) const = default;
};

/**
    The font registry. The faces travel inside the program as a Qt resource; registerBundled()
    adds them to the application's font database once a QGuiApplication exists. Sizes are set in
    pixels, never points, so text is as large on every screen whatever its DPI and never follows
    the desktop's text-size setting. Qt's fonts only come in whole pixel sizes: exact() gives a
    font at a larger whole size with the scale to draw it at, for painters that must hit a
    fractional size. Roboto's digits all have one width, so numbers that change in place do not
    jitter. GUI thread only.
*/
namespace Fonts {

/**
    Registers the embedded faces; safe to call again. False when one could not be loaded: text in
    it is then drawn in the platform's fallback.
*/
bool registerBundled();

/** The style at the nearest whole pixel size, for the text of widgets. */
QFont font(const FontSpec& style);

/** A style made exact: draw `font` with the painter scaled by `scale` (1 for whole sizes). */
struct Exact {
    QFont font;
    double scale = 1;
};
Exact exact(const FontSpec& style);

} // namespace Fonts
} // namespace tolvane
