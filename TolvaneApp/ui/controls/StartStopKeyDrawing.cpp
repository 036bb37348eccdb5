/*
 * Builds the start/stop key's draw list: the panel, a gradient rim, then the lamp and caption
 * stacked as one block centred vertically. The caption's height comes from real font metrics, so
 * the block's position follows the font actually chosen.
 */
#include "ui/controls/StartStopKeyDrawing.h"

#include "ui/style/Palette.h"

#include <QFontMetricsF>

namespace tolvane {
namespace {

constexpr FontSpec captionFont{FontFace::alternate, 11, FontWeight::bold, 1};
constexpr QSizeF lampSize{22, 4};
constexpr double rowGap = 5;

// Fonts::exact returns a font and a scale; the metric height is multiplied by that scale to match
// the size the text is drawn at.
double lineHeight(const FontSpec& style) {
    const auto [font, scale] = Fonts::exact(style);
    return QFontMetricsF(font).height() * scale;
}

} // namespace

DrawList StartStopKeyDrawing::draw(const StartStopKeyFace& face) {
    const QRectF bounds(QPointF(0, 0), size);
    DrawList list;
    list.items.push_back(DrawList::Box{bounds, cornerRadius, Palette::panel()});
    // The rim lies inside the edge: light catches its top, its bottom falls into shade.
    QPainterPath rim;
    // Inset by half a pixel so the 1-wide stroke lies wholly inside the box; the radius shrinks by
    // the same half pixel to stay concentric.
    rim.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    list.items.push_back(DrawList::Stroke{
        rim,
        StrokeStyle{},
        {},
        1,
        LinearGradient{bounds.topLeft(),
                       bounds.bottomLeft(),
                       {{0, QColor::fromRgbF(1, 1, 1, 0.16f)}, {1, QColor::fromRgbF(0, 0, 0, 0.5f)}}}});

    const double captionHeight = lineHeight(captionFont);
    // Centres lamp, gap and caption as one block: with a caption 14 high the block is 4 + 5 + 14 =
    // 23, so it starts at (50 − 23) / 2 = 13.5.
    const double top = (size.height() - (lampSize.height() + rowGap + captionHeight)) / 2;
    const QRectF lamp(bounds.center().x() - lampSize.width() / 2, top, lampSize.width(), lampSize.height());
    list.items.push_back(DrawList::Box{lamp, lampSize.height() / 2, face.lamp, face.lampOpacity});
    // The caption's point is half a line below the gap, the middle of the caption's line.
    list.items.push_back(DrawList::Text{face.caption,
                                        captionFont,
                                        Palette::chalk(),
                                        {bounds.center().x(), lamp.bottom() + rowGap + captionHeight / 2}});
    return list;
}

} // namespace tolvane
