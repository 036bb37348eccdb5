#pragma once

#include <QColor>
#include <QImage>

namespace tolvane {

/**
    The soft shadows of draw lists: a Gaussian blur approximated by three box blurs in a row, close
    enough that the eye cannot tell and linear in the image's size whatever the radius. Plain
    functions of their arguments.
*/
namespace Blur {

/** How far a blur of `radius` (a standard deviation of radius / 2) reaches beyond the shape. */
double spread(double radius);

/**
    The shadow `picture` casts: its coverage blurred with a standard deviation of `sigma` pixels and
    filled with `colour`, whose alpha scales it. Same size and device pixel ratio as `picture`.
*/
QImage shadowOf(const QImage& picture, const QColor& colour, double sigma);

/** Blurs the coverage in place; one byte a pixel, rows `stride` bytes apart. */
void blurAlpha(uchar* bits, int width, int height, qsizetype stride, double sigma);

} // namespace Blur
} // namespace tolvane
