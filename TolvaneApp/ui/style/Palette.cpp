/*
 * Each accessor holds its colour in a function-local static, built from float red, green and blue
 * fractions on the first call; every later call returns a reference to that same object, which
 * lives until the process ends.
 */
#include "ui/style/Palette.h"

namespace tolvane {

const QColor& Palette::ink() {
    // fromRgbF leaves alpha at 1, so the colour is opaque; callers that dim one, as
    // enabledOrDimmed does, change a copy.
    static const QColor colour = QColor::fromRgbF(0.055f, 0.063f, 0.055f);
    return colour;
}

const QColor& Palette::panel() {
    static const QColor colour = QColor::fromRgbF(0.098f, 0.114f, 0.098f);
    return colour;
}

const QColor& Palette::chalk() {
    static const QColor colour = QColor::fromRgbF(0.86f, 0.9f, 0.86f);
    return colour;
}

const QColor& Palette::green() {
    static const QColor colour = QColor::fromRgbF(0.45f, 0.68f, 0.15f);
    return colour;
}

const QColor& Palette::lime() {
    static const QColor colour = QColor::fromRgbF(0.71f, 1.0f, 0.24f);
    return colour;
}

const QColor& Palette::amber() {
    static const QColor colour = QColor::fromRgbF(1.0f, 0.69f, 0.18f);
    return colour;
}

const QColor& Palette::red() {
    static const QColor colour = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    return colour;
}

const QColor& Palette::grey() {
    static const QColor colour = QColor::fromRgbF(0.49f, 0.53f, 0.5f);
    return colour;
}

const QColor& Palette::plate() {
    static const QColor colour = QColor::fromRgbF(0.027f, 0.031f, 0.027f);
    return colour;
}

} // namespace tolvane
