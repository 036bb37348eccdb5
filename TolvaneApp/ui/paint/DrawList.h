#pragma once

#include "ui/style/Fonts.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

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
    QList<double> dashes;
    double dashPhase = 0;

    bool operator==(const StrokeStyle&) const = default;
};

/**
    What a view draws, in order, as plain values. The pure side of a view builds it from the view's
    inputs, so tests read a view's geometry and colours without pixels; paint() puts it on a
    painter, antialiased, in device-independent pixels.
*/
struct DrawList {
    /** A filled rectangle, with rounded corners when `radius` is above 0. */
    struct Box {
        QRectF rect;
        double radius = 0;
        QColor colour;
        double opacity = 1;
    };
    struct Stroke {
        QPainterPath path;
        StrokeStyle style;
        QColor colour;
        double opacity = 1;
    };
    struct Text {
        QString text;
        FontSpec font;
        QColor colour;
        QPointF at;
        TextAnchor anchor = TextAnchor::centre;
    };
    using Item = std::variant<Box, Stroke, Text>;

    std::vector<Item> items;

    void paint(QPainter& painter) const;
};

} // namespace tolvane
