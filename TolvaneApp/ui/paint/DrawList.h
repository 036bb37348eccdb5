#pragma once

#include "ui/style/Fonts.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QTransform>

#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace tolvane {

/** Where a text sits horizontally on its anchor point; vertically it is always centred on it. */
enum class TextAnchor { leading, centre, trailing };

/** How a path is stroked. Dashes are in pixels, drawn and left out in turn. */
struct StrokeStyle {
    double width = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    double miterLimit = 10;
    QList<double> dashes{};
    double dashPhase = 0;

    bool operator==(const StrokeStyle&) const = default;
};

/**
    Colour that changes along the line from `start` (location 0) to `end` (location 1); beyond
    them the end colours carry on.
*/
struct LinearGradient {
    QPointF start;
    QPointF end;
    QGradientStops stops{};

    bool operator==(const LinearGradient&) const = default;
};

/**
    Colour that changes from the circle about `startCentre` of `startRadius` (location 0) to the
    circle about `endCentre` of `endRadius` (location 1); inside and beyond them the end colours
    carry on. Concentric with a start radius of 0 it is the plain radial gradient.
*/
struct RadialGradient {
    QPointF startCentre;
    double startRadius = 0;
    QPointF endCentre;
    double endRadius = 0;
    QGradientStops stops{};

    bool operator==(const RadialGradient&) const = default;
};

/**
    Colour that changes around `centre`: location 0 lies at `startDegrees` and locations, a fraction
    of the turn, grow clockwise on the screen (the views' angle convention, see Angles.h).
*/
struct ConicGradient {
    QPointF centre;
    double startDegrees = 0;
    QGradientStops stops{};

    bool operator==(const ConicGradient&) const = default;
};

/** What a stroke or a fill lays down: one colour or a gradient. */
using Gradient = std::variant<LinearGradient, RadialGradient, ConicGradient>;
using Paint = std::variant<QColor, LinearGradient, RadialGradient, ConicGradient>;

/**
    How a layer is put onto what lies below it. Colours blend gamma-encoded, as sRGB values; the
    separable modes follow the usual definitions (PDF, CSS compositing).
*/
enum class BlendMode {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colourDodge,
    colourBurn,
    hardLight,
    softLight,
    difference,
    exclusion,
    plus,           ///< adds the colours, saturating
    destinationIn,  ///< keeps what lies below only where the layer covers it
    destinationOut, ///< erases what lies below where the layer covers it
    sourceAtop,     ///< draws the layer only where something lies below
};

/**
    A soft shadow cast by a layer: the layer's coverage in `colour` (its alpha multiplies the
    coverage), blurred by a Gaussian of standard deviation `blur` / 2 (the blur radius of CSS and
    Core Graphics) and moved by `offset`. Lengths are in the list's pixels.
*/
struct Shadow {
    QColor colour;
    double blur = 0;
    QPointF offset{};

    bool operator==(const Shadow&) const = default;
};

/**
    What a view draws, in order, as plain values. The pure side of a view builds it from the view's
    inputs, so tests read a view's geometry and colours without pixels; paint() puts it on a
    painter, antialiased, in device-independent pixels, blending colours gamma-encoded.

    Items draw one shape each, except the bracketing pairs: BeginClip ... EndClip limits what is
    drawn between them to a path, and BeginLayer ... EndLayer draws what lies between them apart,
    as one picture, and then puts it down with an opacity, a blend mode and a shadow. Pairs nest;
    an end without its beginning is ignored, and pairs left open close at the end of the list.
*/
struct DrawList {
    /** A filled rectangle, with rounded corners when `radius` is above 0. */
    struct Box {
        QRectF rect;
        double radius = 0;
        QColor colour;
        double opacity = 1;

        bool operator==(const Box&) const = default;
    };
    /** A stroked path, in `colour` unless a `gradient` is given. */
    struct Stroke {
        QPainterPath path;
        StrokeStyle style;
        QColor colour;
        double opacity = 1;
        std::optional<Gradient> gradient{};

        bool operator==(const Stroke&) const = default;
    };
    /**
        A line of text, placed by its anchor on `at`. The text stands in the frame `transform` maps
        into the list's coordinates, upright when it is the identity; `at` is in that frame.
    */
    struct Text {
        QString text;
        FontSpec font;
        QColor colour;
        QPointF at;
        TextAnchor anchor = TextAnchor::centre;
        QTransform transform{};

        bool operator==(const Text&) const = default;
    };
    /**
        A filled path. `rule` decides which parts are inside: with Qt::OddEvenFill, a circle
        within a circle leaves a ring.
    */
    struct Fill {
        QPainterPath path;
        Paint paint;
        double opacity = 1;
        Qt::FillRule rule = Qt::WindingFill;

        bool operator==(const Fill&) const = default;
    };
    /**
        A picture. Its top-left corner lies at the origin of the frame `transform` maps into the
        list's coordinates and it spans its size in device-independent pixels (pixels divided by
        its device pixel ratio); it is resampled smoothly.
    */
    struct Image {
        QImage image;
        QTransform transform{};
        double opacity = 1;

        bool operator==(const Image&) const = default;
    };
    /**
        Straight segments, each stroked on its own. Far cheaper than one long path of many
        segments, which Qt strokes as a whole; where translucent segments meet, they overlap.
    */
    struct Lines {
        std::vector<QLineF> lines;
        StrokeStyle style;
        QColor colour;
        double opacity = 1;

        bool operator==(const Lines&) const = default;
    };
    /** Limits everything up to the matching EndClip to `path`, within any clip already set. */
    struct BeginClip {
        QPainterPath path;
        Qt::FillRule rule = Qt::WindingFill;

        bool operator==(const BeginClip&) const = default;
    };
    struct EndClip {
        bool operator==(const EndClip&) const = default;
    };
    /**
        Draws everything up to the matching EndLayer as one picture, then puts it down at
        `opacity` with `blend`, casting `shadow` first when there is one. The picture is drawn at
        the painter's resolution, so a layer looks as sharp as the items in it would.
    */
    struct BeginLayer {
        double opacity = 1;
        BlendMode blend = BlendMode::normal;
        std::optional<Shadow> shadow{};

        bool operator==(const BeginLayer&) const = default;
    };
    struct EndLayer {
        bool operator==(const EndLayer&) const = default;
    };

    using Item =
        std::variant<Box, Stroke, Text, Fill, Image, BeginClip, EndClip, BeginLayer, EndLayer, Lines>;

    std::vector<Item> items;

    void paint(QPainter& painter) const;

    /** A rectangle holding every pixel the list can touch; generous where exactness costs. */
    QRectF bounds() const;

    /**
        Where `after` draws differently from `before`, item by item in order: the pixels either
        list's differing items touch, mapped by `transform` and grown to whole pixels. Empty when
        they draw the same; a layer that differs anywhere counts as a whole.
    */
    static QRegion changes(const DrawList& before, const DrawList& after, const QTransform& transform = {});

    /**
        The items that reach into `region` once mapped by `transform`, in order, with every clip
        and layer that holds them: what a paint limited to the region needs to draw.
    */
    DrawList within(const QRegion& region, const QTransform& transform = {}) const;

    bool operator==(const DrawList&) const = default;
};

} // namespace tolvane
