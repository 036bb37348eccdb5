/*
 * Builds the deck's unchanging picture as a draw list, in painting order: the platter well, the
 * record with grooves and sheen, the hub, the level scale and the arm's rest well. Every size is a
 * fraction of the deck size or a radius from DeckGeometry, so one function fits any size. Level
 * positions come from DeckLights' fraction and angle helpers, so the printed scale lines up with
 * the lights' own angles.
 */
#include "ui/deck/DeckBaseDrawing.h"

#include "ui/deck/DeckLights.h"
#include "ui/paint/Angles.h"
#include "ui/paint/Shapes.h"
#include "ui/style/Palette.h"

#include <algorithm>

namespace tolvane {
namespace {

const QColor wellBlack = QColor::fromRgbF(0.02f, 0.024f, 0.02f);
const QColor recordGrey = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
const QColor recordBlack = QColor::fromRgbF(0.045f, 0.045f, 0.045f);

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

QColor black(double opacity) {
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity));
}

using Shapes::circle;

/** A dark well with a bevelled edge: lit from the lower right, shaded at the upper left. */
void addWell(DrawList& list, QPointF centre, double radius, QPointF from, QPointF to, double highlight) {
    // A dark disc whose 1.5-wide rim runs from black at 0.9 at `from` to white at `highlight` at
    // `to`; callers choose from and to to set where the light falls.
    list.items.push_back(DrawList::Fill{circle(centre, radius), wellBlack});
    list.items.push_back(
        DrawList::Stroke{circle(centre, radius), StrokeStyle{1.5}, Qt::black, 1,
                         LinearGradient{from, to, {{0, black(0.9)}, {1, white(highlight)}}}});
}

void addRecord(DrawList& list, const DeckGeometry& g) {
    const QPainterPath record = circle(g.centre(), g.recordRadius);
    // The gradient runs from the label radius to the edge: grey by the label, near black at the
    // rim.
    list.items.push_back(DrawList::Fill{
        record,
        RadialGradient{
            g.centre(), g.labelRadius, g.centre(), g.recordRadius, {{0, recordGrey}, {1, recordBlack}}}});
    const std::vector<double> grooves = DeckBaseDrawing::grooveRadii(g);
    // The first groove and every fifth after it are drawn about twice as bright (0.085 against
    // 0.04), giving banded rings.
    for (std::size_t i = 0; i < grooves.size(); ++i)
        list.items.push_back(DrawList::Stroke{circle(g.centre(), grooves[i]), StrokeStyle{0.6},
                                              white(i % 5 == 0 ? 0.085 : 0.04)});
    // Two soft highlights half a turn apart.
    const QColor clear = white(0);
    // The stops put bright peaks at 0.055 and 0.555 of the sweep, half a turn apart, the second at
    // about half the first's opacity.
    list.items.push_back(DrawList::Fill{record, ConicGradient{g.centre(),
                                                              -128,
                                                              {{0, clear},
                                                               {0.055, white(0.2)},
                                                               {0.13, clear},
                                                               {0.5, clear},
                                                               {0.555, white(0.11)},
                                                               {0.63, clear},
                                                               {1, clear}}}});
    // A faint outline drawn last keeps the record's edge visible against the dark well.
    list.items.push_back(DrawList::Stroke{record, StrokeStyle{1}, white(0.1)});
}

void addScale(DrawList& list, const DeckGeometry& g) {
    // The scale is measured from the middle of the rim; the zone arcs lie 0.016 of the deck beyond
    // it, the numbers 1.45 font sizes beyond it.
    const double outer = g.platterRadius + g.rimWidth * 0.5;
    const double d = g.size;
    // The target zone, -10 to -6 dB, on both sides.
    for (bool left : {true, false}) {
        // Drawn once for the left side and once for the right, between the angles DeckLights gives
        // for −10 and −6 dB on that side.
        QPainterPath arc;
        Angles::addArc(arc, g.centre(), outer + d * 0.016, DeckLights::angle(DeckLights::fraction(-10), left),
                       DeckLights::angle(DeckLights::fraction(-6), left));
        list.items.push_back(DrawList::Stroke{arc, StrokeStyle{2, Qt::RoundCap}, Palette::lime()});
    }
    const double s = DeckBaseDrawing::scaleFontSize(d);
    const FontSpec font{FontFace::condensed, s, FontWeight::bold};
    const struct {
        double level;
        const char* text;
    } numbers[] = {{-40, "40"}, {-18, "18"}, {-10, "10"}, {-6, "6"}};
    for (const auto& number : numbers) {
        // The numbers are placed on the left side only.
        const double degrees = DeckLights::angle(DeckLights::fraction(number.level), true);
        // Levels below −10 print grey; −10 and −6, the zone's ends, print lime like the arcs.
        list.items.push_back(DrawList::Text{QString::fromLatin1(number.text), font,
                                            number.level < -10 ? Palette::grey() : Palette::lime(),
                                            Angles::point(g.centre(), outer + 1.45 * s, degrees)});
    }
    // L and R sit at 91.8 and 88.2 degrees, 1.8 either side of 90, and closer in (1.1 font sizes)
    // than the numbers.
    list.items.push_back(DrawList::Text{QStringLiteral("L"), font, Palette::grey(),
                                        Angles::point(g.centre(), outer + 1.1 * s, 91.8)});
    list.items.push_back(DrawList::Text{QStringLiteral("R"), font, Palette::grey(),
                                        Angles::point(g.centre(), outer + 1.1 * s, 88.2)});
}

} // namespace

double DeckBaseDrawing::scaleFontSize(double size) {
    // A 300 deck gives 10.2; below about 294 the floor of 10 applies.
    return std::max(size * 0.034, 10.0);
}

std::vector<double> DeckBaseDrawing::grooveRadii(const DeckGeometry& g) {
    std::vector<double> radii;
    const double step = g.size * 0.0075;
    // A zero or negative deck size would give a step that never advances the loop, so no grooves
    // are returned.
    if (step <= 0)
        return radii;
    const double first = g.labelRadius + g.size * 0.012;
    // Radii go up in equal steps while below recordRadius − 2; a first radius already past that
    // bound gives an empty list.
    for (int i = 0; first + i * step < g.recordRadius - 2; ++i)
        radii.push_back(first + i * step);
    return radii;
}

DrawList DeckBaseDrawing::draw(const DeckGeometry& g) {
    DrawList list;
    const double d = g.size;
    // The well reaches 0.012 of the deck beyond the rim's middle, so a dark ring shows around the
    // platter.
    const double well = g.platterRadius + g.rimWidth * 0.5 + d * 0.012;
    // The gradient runs from above-left of the well, in shade, to below-right, lit at 0.11,
    // spanning the well's full height.
    addWell(list, g.centre(), well, g.centre() - QPointF(well / 2, well),
            g.centre() + QPointF(well / 2, well), 0.11);
    addRecord(list, g);
    // The hub is drawn after the record so its dark disc covers the record's centre.
    list.items.push_back(DrawList::Fill{circle(g.centre(), g.hubRadius), wellBlack});
    addScale(list, g);
    // The rest well is centred 0.017 of the deck above stylus(0), radius 0.036 of the deck.
    const QPointF rest = g.stylus(0);
    // The gradient runs from 0.053 above to 0.019 below that point, exactly the well's top and
    // bottom edges.
    addWell(list, rest - QPointF(0, d * 0.017), d * 0.036, rest - QPointF(0, d * 0.053),
            rest + QPointF(0, d * 0.019), 0.12);
    return list;
}

} // namespace tolvane
