/*
 * Turns meter levels into a draw list for MeterView, and makes the readout and accessibility
 * texts. `draw` chooses the full or compact layout and adds the left and then the right segment
 * row. On the full layout it then adds the target-zone bracket, the tick labels and the readout.
 * The other functions serve only `draw` or repeat its texts, so each output depends only on its
 * arguments.
 */
#include "ui/meter/MeterDrawing.h"

#include "support/NumberFormat.h"
#include "ui/meter/MeterScale.h"
#include "ui/style/LevelColour.h"
#include "ui/style/Palette.h"

#include <QCoreApplication>

#include <algorithm>

namespace tolvane {
namespace {

// Full meter geometry: the rows start at y 26 and 46 (26 + 20 × row). Above them sit the bracket
// at 21 and the readout at 9, and below them the ticks at 71, inside the 80-pixel height.
constexpr MeterLayout fullLayout{.height = 80,
                                 .inset = 16,
                                 .rowHeight = 14,
                                 .firstRowTop = 26,
                                 .rowPitch = 20,
                                 .gap = 1.5,
                                 .cornerRadius = 1.5,
                                 .decorated = true};
// Compact meter: two 7-pixel rows at y 0 and 10, with no label column and no decorations.
constexpr MeterLayout compactLayout{.height = 17,
                                    .inset = 0,
                                    .rowHeight = 7,
                                    .firstRowTop = 0,
                                    .rowPitch = 10,
                                    .gap = 1.0,
                                    .cornerRadius = 1.5,
                                    .decorated = false};

// Unlit segments keep their colour but at this opacity, so the whole scale stays faintly visible.
constexpr double unlitOpacity = 0.16;
constexpr double bracketY = 21;
constexpr double tickY = 71;
constexpr double tickValues[] = {-40, -24, -18, -10, -6, -3};
const QPointF readoutAt{16, 9};

const FontSpec rowLabelFont{FontFace::system, 10, FontWeight::semibold};
const FontSpec captionFont{FontFace::system, 10};
const FontSpec readoutFont{FontFace::system, 11, FontWeight::medium};

QString fixed(double value, int decimals) {
    return QString::fromStdString(NumberFormat::fixed(value, decimals));
}

// Segment i covers the bar fractions i/segments to (i+1)/segments. It is lit when the level at its
// left edge is below `level`, or when it holds the peak. With 36 segments and a level of -10 dB,
// segment 24 starts at -11.0 dB and is lit, while segment 25 starts at exactly -10 dB and is not.
void addRow(DrawList& list, const MeterLayout& layout, int row, float level, float hold, int segments,
            double width) {
    const double barWidth = width - layout.inset;
    const double top = layout.rowTop(row);
    const auto held = MeterScale::holdIndex(hold, segments);
    for (int i = 0; i < segments; ++i) {
        const double a = double(i) / segments;
        const double b = double(i + 1) / segments;
        const bool lit = held == i || MeterScale::decibels(a) < level;
        list.items.push_back(DrawList::Box{
            QRectF(layout.inset + barWidth * a, top, barWidth * (b - a) - layout.gap, layout.rowHeight),
            layout.cornerRadius, levelColour(MeterScale::decibels((a + b) / 2)), lit ? 1 : unlitOpacity});
    }
    if (layout.decorated)
        list.items.push_back(
            DrawList::Text{row == 0 ? "L" : "R", rowLabelFont, Palette::grey(), QPointF(5, top + 7)});
}

// 25/36 is MeterScale::fraction(-10) and 0.81 is fraction(-6), so the bracket spans -10 to -6 dB.
// Its right end is pulled back 1.5 pixels, the full layout's segment gap.
void addTargetZone(DrawList& list, const MeterLayout& layout, double width) {
    const double barWidth = width - layout.inset;
    const double x1 = layout.inset + barWidth * 25.0 / 36.0;
    const double x2 = layout.inset + barWidth * 0.81 - 1.5;
    QPainterPath bracket(QPointF(x1, bracketY + 3));
    bracket.lineTo(x1, bracketY);
    bracket.lineTo(x2, bracketY);
    bracket.lineTo(x2, bracketY + 3);
    list.items.push_back(
        DrawList::Stroke{bracket, StrokeStyle{1.5, Qt::RoundCap, Qt::RoundJoin, 10, {}, 0}, Palette::lime()});
    list.items.push_back(DrawList::Text{QCoreApplication::translate("MeterView", "one track peaks here"),
                                        captionFont, Palette::lime(), QPointF((x1 + x2) / 2, bracketY - 9)});
}

// Each tick label sits at its level's fraction of the bar. Labels for -3 dB and louder are amber,
// and "0 dB" is right-aligned to the bar's end.
void addTicks(DrawList& list, const MeterLayout& layout, double width) {
    const double barWidth = width - layout.inset;
    for (double value : tickValues)
        list.items.push_back(
            DrawList::Text{fixed(value, 0), captionFont, value < -3 ? Palette::grey() : Palette::amber(),
                           QPointF(layout.inset + barWidth * MeterScale::fraction(value), tickY)});
    list.items.push_back(DrawList::Text{"0 dB", captionFont, Palette::amber(),
                                        QPointF(layout.inset + barWidth, tickY), TextAnchor::trailing});
}

} // namespace

const MeterLayout& MeterLayout::of(bool compact) {
    return compact ? compactLayout : fullLayout;
}

DrawList MeterDrawing::draw(const MeterLevels& levels, bool compact, int segments, double width) {
    const MeterLayout& layout = MeterLayout::of(compact);
    // A negative count draws no segments, and the reserve below never gets a negative size.
    segments = std::max(segments, 0);
    DrawList list;
    list.items.reserve(2 * segments + 11);
    addRow(list, layout, 0, levels.left, levels.holdLeft, segments, width);
    addRow(list, layout, 1, levels.right, levels.holdRight, segments, width);
    if (layout.decorated) {
        addTargetZone(list, layout, width);
        addTicks(list, layout, width);
        list.items.push_back(DrawList::Text{readout(levels), readoutFont,
                                            levels.clipped ? Palette::red() : Palette::grey(), readoutAt,
                                            TextAnchor::leading});
    }
    return list;
}

QString MeterDrawing::readout(const MeterLevels& levels) {
    if (levels.clipped)
        return "Clipped";
    const float peak = std::max(levels.holdLeft, levels.holdRight);
    if (!(peak > -60))
        return "No signal";
    return "Peak  " + fixed(peak, 1) + " dB";
}

// Whole decibels, for example "Left -12, right -20 decibels".
QString MeterDrawing::accessibilityValue(const MeterLevels& levels) {
    return "Left " + fixed(levels.left, 0) + ", right " + fixed(levels.right, 0) + " decibels";
}

} // namespace tolvane
