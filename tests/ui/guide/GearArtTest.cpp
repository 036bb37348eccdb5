/*
 * Checks GearArt by reading the DrawList items it emits, not only pixels. Each gear kind is drawn
 * into a rectangle whose width comes from GearMetrics' aspect, and the tests count fills and
 * strokes by colour, opacity, stroke width and sub-path starts. Lit and unlit drawings must differ
 * only in their accent colour, with the same shape bounds in the same order. Other tests pin fixed
 * minimum widths at tiny sizes, empty output for degenerate rectangles, gearPicture placing bodies
 * where GearRow::layout puts them, and plug cables meeting at the bottom middle. Several tests
 * save renders as artifacts.
 */
#include "ui/guide/GearArt.h"

#include "setup/SetupGuide.h"
#include "ui/fixtures/DrawListItems.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/guide/GearMetrics.h"
#include "ui/guide/GearRow.h"
#include "ui/guide/RigTiles.h"
#include "ui/style/Palette.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Gear = Rig::Gear;
using test::itemsOf;

// nameOf returns the name at each kind's integer value, so its ten names must follow Gear's
// declaration order; this list walks the same ten kinds in that order.
constexpr Gear allGear[] = {Gear::controller, Gear::tablet,    Gear::standalone, Gear::players,
                            Gear::mixer,      Gear::turntable, Gear::interface,  Gear::synths,
                            Gear::mac,        Gear::macWithApp};

const char* nameOf(Gear gear) {
    static const char* names[] = {"controller", "tablet",    "standalone", "players", "mixer",
                                  "turntable",  "interface", "synths",     "mac",     "mac-with-app"};
    // An out-of-range enum value would index past the ten names; only the kinds in allGear are
    // passed here.
    return names[static_cast<int>(gear)];
}

// The picture keeps the kind's proportions, with width equal to aspect times height: for example,
// aspect 2.2 at height 100 gives the rectangle (10, 10) to (230, 110).
QRectF gearRect(Gear gear, double height) {
    return QRectF(10, 10, GearMetrics::of(gear).aspect * height, height);
}

// A fresh list per call, so the counts taken from it never include items from an earlier drawing.
DrawList drawn(Gear gear, bool lit, double height = 100) {
    DrawList list;
    GearArt::drawGear(list, gear, gearRect(gear, height), lit);
    return list;
}

TEST(GearArt, RendersEveryGearLitAndUnlit) {
    for (const Gear gear : allGear) {
        const QRectF rect = gearRect(gear, 160);
        for (const bool lit : {true, false}) {
            const DrawList list = drawn(gear, lit, 160);
            // The canvas leaves a 10-pixel margin right of the picture and, with height 180 for a
            // 160-high picture at y 10, 10 pixels below it.
            const QImage image = test::renderPainting(QSize(int(rect.right()) + 10, 180),
                                                      [&](QPainter& painter) { list.paint(painter); });
            test::saveArtifact(image, std::string("gear-") + nameOf(gear) + (lit ? "" : "-unlit"));
            // Everything stays inside the rectangle, give or take the players' jog wheels, which reach a
            // little below.
            EXPECT_TRUE(rect.adjusted(-3, -3, 3, 3).contains(test::inkBounds(image))) << nameOf(gear);
        }
    }
}

/** The items whose colour is `colour` at `opacity`, fills and strokes alike. */
int countInk(const DrawList& list, const QColor& colour, double opacity) {
    // Only solid fills are counted: std::get<QColor> throws std::bad_variant_access if a fill's
    // paint holds another alternative. Gradient strokes such as the bevel are left out, and
    // opacity must match exactly.
    int count = 0;
    for (const auto& item : list.items) {
        if (const auto* fill = std::get_if<DrawList::Fill>(&item))
            count += std::get<QColor>(fill->paint) == colour && fill->opacity == opacity;
        else if (const auto* stroke = std::get_if<DrawList::Stroke>(&item))
            count += !stroke->gradient && stroke->colour == colour && stroke->opacity == opacity;
    }
    return count;
}

/** The list with its accent replaced by a marker, to compare lit and unlit drawings. */
std::vector<std::pair<QRectF, QString>> shapes(const DrawList& list) {
    // Only each item's kind, bounds and stroke width are recorded, and never its colour, so equal
    // lists mean the same geometry in the same order whatever the paint.
    std::vector<std::pair<QRectF, QString>> found;
    for (const auto& item : list.items) {
        if (const auto* fill = std::get_if<DrawList::Fill>(&item))
            found.push_back({fill->path.boundingRect(), "fill"});
        else if (const auto* stroke = std::get_if<DrawList::Stroke>(&item))
            found.push_back({stroke->path.boundingRect(), "stroke " + QString::number(stroke->style.width)});
    }
    return found;
}

TEST(GearArt, OnlyTheAccentChangesWhenUnlit) {
    const struct {
        Gear gear;
        int accents; ///< parts in the accent colour
    } cases[] = {
        {Gear::controller, 2}, {Gear::tablet, 3},     {Gear::standalone, 3}, {Gear::players, 4},
        {Gear::mixer, 12},     {Gear::turntable, 1},  {Gear::interface, 2},  {Gear::synths, 1},
        {Gear::mac, 2},        {Gear::macWithApp, 3},
    };
    for (const auto& c : cases) {
        const DrawList lit = drawn(c.gear, true), unlit = drawn(c.gear, false);
        // In the lit drawing the players also paint their two play buttons in lime, on top of the
        // accent parts.
        const int playButtons = c.gear == Gear::players ? 2 : 0;
        EXPECT_EQ(countInk(lit, Palette::lime(), 1), c.accents + playButtons) << nameOf(c.gear);
        // Unlit accents turn grey at 0.7 opacity, one for one. The play buttons are not among
        // them, as the check below this loop shows.
        EXPECT_EQ(countInk(unlit, Palette::grey(), 0.7), c.accents) << nameOf(c.gear);
        EXPECT_EQ(countInk(unlit, Palette::lime(), 1), 0) << nameOf(c.gear);
        EXPECT_EQ(shapes(lit), shapes(unlit)) << nameOf(c.gear);

        // Every body is bevelled: a panel fill, then its outline lit from the top left.
        const auto strokes = itemsOf<DrawList::Stroke>(lit);
        // The first stroke that carries a gradient is taken as the body's bevel.
        const auto bevel =
            std::find_if(strokes.begin(), strokes.end(), [](const auto& s) { return s.gradient; });
        ASSERT_NE(bevel, strokes.end()) << nameOf(c.gear);
        // The stroke's gradient is optional and holds a variant, so this also requires a linear
        // gradient.
        const auto& gradient = std::get<LinearGradient>(*bevel->gradient);
        EXPECT_EQ(gradient.start, bevel->path.boundingRect().topLeft());
        EXPECT_EQ(gradient.end, bevel->path.boundingRect().bottomRight());
        EXPECT_EQ(gradient.stops.front().second.alphaF(), 0.2f);
        EXPECT_EQ(gradient.stops.back().second, QColor::fromRgbF(0, 0, 0, 0.55f));
        EXPECT_EQ(bevel->style.width, 1);
    }
    // Unlit play buttons take the raised colour, so the unlit players draw exactly two more
    // raised-colour items than the lit ones.
    EXPECT_EQ(countInk(drawn(Gear::players, false), GearArt::raisedColour(), 1),
              countInk(drawn(Gear::players, true), GearArt::raisedColour(), 1) + 2)
        << "unlit play buttons are raised grey";
}

/** The number of bars or lines of the strokes of `width`. */
std::vector<int> linesOfWidth(const DrawList& list, double width) {
    // A stroke of several separate bars or lines starts each with a move, so a screen of 20 bars
    // drawn as one path reports 20. Widths are compared exactly, so only strokes of precisely
    // `width` are counted.
    std::vector<int> counts;
    for (const auto& stroke : itemsOf<DrawList::Stroke>(list))
        if (stroke.style.width == width) {
            int moves = 0;
            for (int i = 0; i < stroke.path.elementCount(); ++i)
                moves += stroke.path.elementAt(i).isMoveTo();
            counts.push_back(moves);
        }
    return counts;
}

// 250 × 0.28 = 70 wide gives 20 bars; 50 × 0.28 = 14 wide still gives 6, so the bar count has a
// floor. Each drawing has exactly one stroke of width 1.3.
TEST(GearArt, ScreensKeysAndKnobs) {
    // The standalone's screen is 0.28 of the width: 70 wide shows 20 bars, 14 wide still 6.
    DrawList wide, narrow;
    GearArt::drawGear(wide, Gear::standalone, QRectF(0, 0, 250, 119), true);
    GearArt::drawGear(narrow, Gear::standalone, QRectF(0, 0, 50, 24), true);
    EXPECT_EQ(linesOfWidth(wide, 1.3), (std::vector<int>{20}));
    EXPECT_EQ(linesOfWidth(narrow, 1.3), (std::vector<int>{6}));

    // Fourteen white keys: 13 gaps, and black keys at all but gaps 3, 7 and 10.
    const DrawList synths = drawn(Gear::synths, true);
    // One stroke of width 0.8 for each of the 13 gaps between white keys.
    EXPECT_EQ(linesOfWidth(synths, 0.8).size(), 13u);
    // The keyboard spans 0.05 to 0.95 of the 220-wide synth picture, starting 42 below its top: x
    // 21, y 52, width 198, height 50.
    const QRectF keyboard = QRectF(10 + 0.05 * 220, 10 + 42, 0.9 * 220, 50);
    std::vector<int> blackKeys;
    for (const auto& fill : itemsOf<DrawList::Fill>(synths)) {
        const QRectF r = fill.path.boundingRect();
        // Black keys are the well-coloured fills 29 high. A key centred on gap k sits k/14 of the
        // way along, so a centre near x 35.14 rounds to gap 1.
        if (std::get<QColor>(fill.paint) == GearArt::wellColour() && std::abs(r.height() - 29) < 1e-9)
            blackKeys.push_back(int(std::lround((r.center().x() - keyboard.x()) / keyboard.width() * 14)));
    }
    EXPECT_EQ(blackKeys, (std::vector<int>{1, 2, 4, 5, 6, 8, 9, 11, 12, 13}));

    // A knob's pointer turns clockwise from straight up: the interface's right knob at -0.9.
    const DrawList interface = drawn(Gear::interface, true);
    // At height 100 the pointer is 0.22 × 0.2 × 100 = 4.4 wide, above the floor of 1, and it is
    // the only stroke of that width.
    const auto pointers = linesOfWidth(interface, std::max(0.22 * 0.2 * 100, 1.0));
    ASSERT_EQ(pointers.size(), 1u);
    for (const auto& stroke : itemsOf<DrawList::Stroke>(interface))
        if (stroke.style.width == 0.22 * 0.2 * 100) {
            const QPointF from = stroke.path.elementAt(0), to = stroke.path.elementAt(1);
            // atan2(dx, -dy) gives the angle from straight up, positive toward the right on
            // screen, since y grows downward. -0.9 leans about 52° to the left, and the pointer is
            // 0.85 × 20 = 17 long.
            EXPECT_NEAR(std::atan2(to.x() - from.x(), from.y() - to.y()), -0.9, 1e-9);
            EXPECT_NEAR(std::hypot(to.x() - from.x(), to.y() - from.y()), 0.85 * 20, 1e-9);
            EXPECT_EQ(stroke.colour, Palette::chalk());
            EXPECT_EQ(stroke.opacity, 0.8);
        }

    // Four faint grooves on the platter.
    const auto grooves = linesOfWidth(drawn(Gear::turntable, true), 0.6);
    EXPECT_EQ(grooves.size(), 4u);
}

TEST(GearArt, TinyPicturesKeepTheirFixedWidthsAndEmptyOnesDrawNothing) {
    // At height 6 any width scaled from the picture would be far thinner, so finding strokes of
    // exactly 1, 1.2 and 1.5 shows the lower bounds are applied.
    const DrawList tiny = drawn(Gear::controller, true, 6);
    double smallest = 1e9;
    for (const auto& stroke : itemsOf<DrawList::Stroke>(tiny))
        smallest = std::min(smallest, stroke.style.width);
    EXPECT_EQ(smallest, 1) << "the bevel's hairline and the knob pointers' lower bound";
    EXPECT_EQ(linesOfWidth(tiny, 1.2).size(), 2u) << "jog rings never thinner than 1.2";
    EXPECT_EQ(linesOfWidth(tiny, 1.5).size(), 3u) << "fader grooves and crossfader never thinner than 1.5";

    // A null rectangle, a zero height and a negative width: neither drawGear nor drawPlug adds
    // anything for any of them.
    for (const QRectF rect : {QRectF(), QRectF(0, 0, 50, 0), QRectF(0, 0, -10, 10)}) {
        DrawList list;
        GearArt::drawGear(list, Gear::mixer, rect, true);
        GearArt::drawPlug(list, Rig::Plug::rca, rect);
        EXPECT_TRUE(list.items.empty());
    }
}

TEST(GearArt, PictureRowDrawsEachSlot) {
    const std::vector<Gear> gear{Gear::turntable, Gear::turntable, Gear::mixer};
    // Three slots in 400 × 100. The panel-coloured fills are the bodies, expected one per slot, in
    // layout order and exactly at the layout's rectangles.
    const DrawList row = GearArt::gearPicture(gear, true, QSizeF(400, 100));
    std::vector<QRectF> bodies;
    for (const auto& fill : itemsOf<DrawList::Fill>(row))
        if (std::get<QColor>(fill.paint) == Palette::panel())
            bodies.push_back(fill.path.boundingRect());
    const auto placed = GearRow::layout(gear, QSizeF(400, 100));
    ASSERT_EQ(bodies.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(bodies[i], placed[i].rect) << i;
    EXPECT_TRUE(GearArt::gearPicture({}, true, QSizeF(400, 100)).items.empty());
}

TEST(GearArt, ConnectorsConvergeOnTheMiddleOfTheBottom) {
    const struct {
        Rig::Plug plug;
        const char* name;
        std::vector<double> starts; ///< x fractions where the cables leave the plugs
    } cases[] = {{Rig::Plug::usb, "usb", {0.5}},
                 {Rig::Plug::rca, "rca", {0.21, 0.79}},
                 {Rig::Plug::trs, "trs", {0.2, 0.8}}};
    for (const auto& c : cases) {
        for (const double width : {70.0, 100.0, 20.0}) {
            DrawList list;
            GearArt::drawPlug(list, c.plug, QRectF(0, 0, width, 116));
            std::vector<double> starts;
            for (const auto& stroke : itemsOf<DrawList::Stroke>(list)) {
                // Only the lime strokes are cables; plug bodies and bands use other colours.
                if (stroke.colour != Palette::lime())
                    continue;
                starts.push_back(stroke.path.elementAt(0).x / width);
                EXPECT_EQ(stroke.path.currentPosition(), QPointF(width / 2, 116)) << c.name;
                // Cable width is 0.035 of the plug's width with a floor of 2: 70 gives 2.45, 100
                // gives 3.5, and 20 gives 0.7, so 2.
                EXPECT_DOUBLE_EQ(stroke.style.width, std::max(0.035 * width, 2.0)) << c.name << " " << width;
                EXPECT_EQ(stroke.style.cap, Qt::RoundCap);
            }
            ASSERT_EQ(starts.size(), c.starts.size()) << c.name;
            for (std::size_t i = 0; i < starts.size(); ++i)
                EXPECT_NEAR(starts[i], c.starts[i], 1e-12) << c.name;
        }
        DrawList list;
        GearArt::drawPlug(list, c.plug, QRectF(0, 0, 70, 116));
        test::saveArtifact(
            test::renderPainting(QSize(70, 116), [&](QPainter& painter) { list.paint(painter); }),
            std::string("plug-") + c.name);
    }
    // At width 100 the two bands' centres, 21 and 79, fall at the same fractions as the RCA
    // cables' starts.
    DrawList rca;
    GearArt::drawPlug(rca, Rig::Plug::rca, QRectF(0, 0, 100, 100));
    std::vector<std::pair<QColor, double>> bands;
    for (const auto& fill : itemsOf<DrawList::Fill>(rca)) {
        const QColor colour = std::get<QColor>(fill.paint);
        if (colour == Palette::red() || colour == Palette::chalk())
            bands.push_back({colour, fill.path.boundingRect().center().x()});
    }
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].first, Palette::red()) << "the red-banded plug is the left one, drawn first";
    EXPECT_NEAR(bands[0].second, 21, 1e-9);
    EXPECT_NEAR(bands[1].second, 79, 1e-9);
}

// Each row is 110 apart, a 100-high tile plus a gap. Save and restore undo each row's translation
// so they do not add up.
TEST(GearArt, RendersThePickersPictureRows) {
    // Each rig's tile picture, 100 high in a tile about 260 wide, lit as the picker draws them.
    const auto& rigs = SetupGuide::rigs();
    const QSizeF tile(260, 100);
    const QImage sheet =
        test::renderPainting(QSize(280, int(rigs.size()) * 110 + 10), [&](QPainter& painter) {
            painter.fillRect(painter.window(), Palette::plate());
            for (std::size_t i = 0; i < rigs.size(); ++i) {
                painter.save();
                painter.translate(10, 10 + 110 * double(i));
                painter.fillRect(QRectF(QPointF(), tile), Palette::ink());
                GearArt::gearPicture(RigTiles::shownGear(rigs[i]), true, tile).paint(painter);
                painter.restore();
            }
        });
    test::saveArtifact(sheet, "gear-pictures");
}

TEST(GearArt, ContactSheetOnTheGuideBackground) {
    // Every kind lit and unlit side by side, for a person to compare.
    const QImage sheet = test::renderPainting(QSize(900, 1000), [](QPainter& painter) {
        painter.fillRect(QRect(0, 0, 900, 1000), Palette::plate());
        DrawList list;
        int i = 0;
        for (const Gear gear : allGear) {
            // Rows 98 apart hold 86-high pictures. The tenth row starts at y 892 and ends at 978,
            // inside the 1000-high sheet.
            const double y = 10 + 98 * i++;
            for (const bool lit : {true, false}) {
                const double height = 86;
                GearArt::drawGear(list, gear,
                                  QRectF(lit ? 10 : 460, y, GearMetrics::of(gear).aspect * height, height),
                                  lit);
            }
        }
        // All twenty drawings go into one list, painted once.
        list.paint(painter);
    });
    test::saveArtifact(sheet, "gear-sheet");
}

} // namespace
} // namespace tolvane
