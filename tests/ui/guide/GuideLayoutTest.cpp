/*
 * Checks the guide's pure layout and motion helpers without any widgets: which gear a rig tile
 * draws, what the plug panel says for a cable or for none, where GearRow and RigSceneLayout place
 * pictures and cables, how RigSceneMotion times the plug animation and the pulses, and how Cubic
 * cuts a curve by length. Most expected numbers are rebuilt in the test from the same constants,
 * such as the 92 scale cap, the 96 gap and the 0.6 baseline, so each one can be traced by hand.
 * The degenerate sizes pin the rule that empty, zero, negative or too-narrow areas give no layout
 * at all rather than negative or NaN geometry.
 */
#include "ui/guide/GearMetrics.h"
#include "ui/guide/GearRow.h"
#include "ui/guide/PlugPanelContent.h"
#include "ui/guide/RigSceneLayout.h"
#include "ui/guide/RigTiles.h"

#include "setup/SetupGuide.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

using Gear = Rig::Gear;

// Precondition: `id` must name a rig that `SetupGuide::findRig` finds, because the result is
// dereferenced directly.
const Rig& rigNamed(const char* id) {
    return *SetupGuide::findRig(id);
}

// A rig where only the gear varies: every stop has the same ports, a USB plug and a false last
// field, so the results depend on the gear alone.
Rig rigOf(std::vector<Gear> gear) {
    Rig rig;
    for (std::size_t i = 0; i < gear.size(); ++i)
        rig.path.push_back(
            {"stop " + std::to_string(i), gear[i], "OUT", "cable", Rig::Plug::usb, "IN", false});
    return rig;
}

// Compares all four coordinates to 1e-9 and labels any failure with `what`.
void expectRect(const QRectF& got, const QRectF& expected, const std::string& what) {
    EXPECT_NEAR(got.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(got.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(got.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(got.height(), expected.height(), 1e-9) << what;
}

TEST(RigTiles, ShownGearLeavesOutTheSharedInterfaceAndComputer) {
    // In these cases a trailing interface and mac, or a lone trailing mac, drop out after other
    // gear. A path that starts at a mac keeps all three, and a lone macWithApp stays.
    const struct {
        std::vector<Gear> path;
        std::vector<Gear> shown;
    } cases[] = {
        {{Gear::tablet, Gear::controller, Gear::interface, Gear::mac}, {Gear::tablet, Gear::controller}},
        {{Gear::macWithApp}, {Gear::macWithApp}},
        {{Gear::mac, Gear::interface, Gear::mac}, {Gear::mac, Gear::interface, Gear::mac}},
        {{Gear::turntable, Gear::turntable, Gear::mixer, Gear::mac},
         {Gear::turntable, Gear::turntable, Gear::mixer}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RigTiles::shownGear(rigOf(c.path)), c.shown);
    EXPECT_EQ(RigTiles::firstRowCount(SetupGuide::rigs().size()), 3u);
    EXPECT_EQ(RigTiles::firstRowCount(2), 2u);
}

TEST(PlugPanelContent, ACableOrNoCableAndTheNotes) {
    const Rig& club = rigNamed("club");
    // The panel for the cable from stop 1 to stop 2, named after the stop it leads to.
    const auto cable = PlugPanelContent::of(club, &club.path[1], club.path[2].name);
    EXPECT_EQ(cable.plug, Rig::Plug::usb);
    EXPECT_EQ(cable.heading, "USB cable");
    EXPECT_EQ(cable.detail, "");
    EXPECT_EQ(cable.from, (PlugPanelContent::Socket{"USB, or REC OUT", "Mixer"}));
    EXPECT_EQ(cable.to, (PlugPanelContent::Socket{"USB", club.path[2].name}));
    EXPECT_EQ(cable.keyTitle, "PLUGGED IN");
    ASSERT_EQ(cable.notes.size(), 3u);
    EXPECT_EQ(cable.notes[0], (PlugPanelContent::Note{"Common mistake", Tone::amber, club.mistake}));
    EXPECT_EQ(cable.notes[1],
              (PlugPanelContent::Note{"Does not change the take", Tone::grey, club.noEffect}));
    EXPECT_EQ(cable.notes[2], (PlugPanelContent::Note{"Another way", Tone::grey, club.alternative}));

    // A copy, so that clearing the alternative leaves the shared rig untouched. With no stop
    // given, the panel needs no cable and its key reads NEXT.
    Rig plain = rigNamed("app-only");
    plain.alternative.clear();
    const auto none = PlugPanelContent::of(plain, nullptr, "");
    EXPECT_FALSE(none.plug);
    EXPECT_EQ(none.heading, "No cable needed");
    EXPECT_EQ(none.detail, "Open your DJ app and load a track.");
    EXPECT_EQ(none.keyTitle, "NEXT");
    EXPECT_EQ(none.notes.size(), 2u) << "no alternative, no third row";
}

TEST(GearRow, CentredOnOneBaselineAtOneScale) {
    // Wide and low: the height limits, and 92 caps it.
    const auto wide = GearRow::layout({Gear::mixer, Gear::interface}, QSizeF(1000, 200));
    ASSERT_EQ(wide.size(), 2u);
    // Height 200 would allow more than 92, so the cap sets the scale. The total is 10 + (0.82 +
    // 1.9)·92 = 260.24, the left edge is (1000 − 260.24)/2 = 369.88, and the baseline is (200 +
    // 92)/2 = 146, putting the mixer's top at 54.
    const double scale = 92, total = 10 + (0.82 + 1.9) * scale;
    expectRect(wide[0].rect, QRectF((1000 - total) / 2, (200 + 92) / 2.0 - 92, 0.82 * 92, 92), "mixer");
    // The interface stands smaller, centred in a slot of full width, on the same baseline.
    const double slotX = (1000 - total) / 2 + 0.82 * 92 + 10;
    // The interface is 0.46·92 = 42.32 tall and 80.408 wide, centred in its 1.9·92 = 174.8 slot.
    const double h = 0.46 * 92, w = 1.9 * h;
    expectRect(wide[1].rect, QRectF(slotX + (1.9 * 92 - w) / 2, 146 - h, w, h), "interface");

    // Narrow: the width limits and the row fills it with its gaps.
    const auto narrow = GearRow::layout({Gear::controller, Gear::controller}, QSizeF(220, 100));
    ASSERT_EQ(narrow.size(), 2u);
    // Scale 50: slots 105 wide from x 0, each controller 0.92 of it tall and centred in its slot.
    const double width = 2.1 * 0.92 * 50;
    expectRect(narrow[0].rect, QRectF((105 - width) / 2, 75 - 46, width, 46), "first");
    EXPECT_NEAR(narrow[1].rect.left() - narrow[0].rect.left(), 105 + 10, 1e-9) << "the repeat is drawn again";

    const auto single = GearRow::layout({Gear::turntable}, QSizeF(300, 50));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0].rect.center().x(), 150, 1e-9) << "one picture, no gap, centred";

    // Nothing to draw: no gear, no size, or narrower than the gaps (a negative scale).
    for (const QSizeF size : {QSizeF(0, 0), QSizeF(500, 0), QSizeF(9, 100), QSizeF(-5, -5)})
        EXPECT_TRUE(GearRow::layout({Gear::mac, Gear::mac}, size).empty())
            << size.width() << "x" << size.height();
    EXPECT_TRUE(GearRow::layout({}, QSizeF(500, 100)).empty());
}

TEST(RigSceneLayout, PlacesTheStopsAndHangsTheCables) {
    const Rig& tablet = rigNamed("controller-tablet");
    const QSizeF size(828, 290);
    const auto layout = RigSceneLayout::of(tablet, 1, 1, size);
    ASSERT_EQ(layout.stops.size(), 4u);
    ASSERT_EQ(layout.cables.size(), 3u);

    double units = 0;
    for (const auto& stop : tablet.path)
        units += GearMetrics::of(stop.gear).aspect * GearMetrics::of(stop.gear).heightFactor;
    // Four stops leave three gaps of 96. The unit U is the smaller of 0.44 of the height and the
    // remaining width shared over the stops' summed aspect times height factor.
    const double U = std::min(0.44 * 290, (828 - 3 * 96) / units);
    EXPECT_NEAR(layout.stops[0].rect.left(), 0, 1e-9);
    EXPECT_NEAR(layout.stops[3].rect.right(), 828, 1e-9) << "the stops spread over the whole width";
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& metrics = GearMetrics::of(tablet.path[i].gear);
        EXPECT_NEAR(layout.stops[i].rect.height(), U * metrics.heightFactor, 1e-9);
        // Every stop stands on the baseline at 0.6·290 = 174, with its port 3 below that, at its
        // centre.
        EXPECT_NEAR(layout.stops[i].rect.bottom(), 0.6 * 290, 1e-9);
        EXPECT_EQ(layout.stops[i].port, QPointF(layout.stops[i].rect.center().x(), 0.6 * 290 + 3));
    }
    // With cable 1 current, both of its stops are lit. Cables before it are connected and cables
    // after it are waiting.
    const std::vector<bool> lit{false, true, true, false};
    const std::vector<CableState> states{CableState::connected, CableState::current, CableState::waiting};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(layout.stops[i].lit, lit[i]) << i;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(layout.cables[i].state, states[i]) << i;

    // The cable leaves o right of its stop's middle and hangs 0.3 H below both ports.
    double narrowest = 1e9;
    for (const auto& stop : layout.stops)
        narrowest = std::min(narrowest, stop.rect.width());
    // The offset is 18% of the narrowest stop, capped at 39.6, which is 0.18·220.
    const double o = std::min(0.18 * narrowest, 39.6);
    const Cubic& curve = layout.cables[1].curve;
    EXPECT_NEAR(curve.p0.x(), layout.stops[1].port.x() + o, 1e-9);
    EXPECT_NEAR(curve.p3.x(), layout.stops[2].port.x() - o, 1e-9);
    // The sag is 0.3·290 = 87 below both ports.
    EXPECT_NEAR(curve.c1.y() - curve.p0.y(), 87, 1e-9);
    EXPECT_NEAR(curve.c2.y() - curve.p3.y(), 87, 1e-9);
    // u = 16/(3·87) ≈ 0.0613 gives k = u³ + 3u²(1 − u) ≈ 0.0108, so the label shifts about 1.1% of
    // the cable's run.
    const double u = 16 / (3 * 87.0), k = u * u * u + 3 * u * u * (1 - u);
    EXPECT_NEAR(layout.cables[1].labelShift, k * (curve.p3.x() - curve.p0.x()), 1e-9);

    const auto none = RigSceneLayout::of(tablet, std::nullopt, 4, size);
    for (const auto& stop : none.stops)
        EXPECT_TRUE(stop.lit) << "with no current cable every stop is lit";
    for (const auto& cable : none.cables)
        EXPECT_EQ(cable.state, CableState::connected);

    // Index 3 is past the last of the three cables, so none is current. The last cable waits, and
    // only the fourth stop of the last two is lit.
    const auto beyond = RigSceneLayout::of(tablet, 3, 1, size);
    EXPECT_EQ(beyond.cables[2].state, CableState::waiting) << "an index with no cable makes none current";
    EXPECT_TRUE(beyond.stops[3].lit);
    EXPECT_FALSE(beyond.stops[2].lit);
}

TEST(RigSceneLayout, OneStopIsCentredAndWideGearCapsTheOffset) {
    const auto single = RigSceneLayout::of(rigNamed("app-only"), std::nullopt, 1, QSizeF(800, 290));
    ASSERT_EQ(single.stops.size(), 1u);
    EXPECT_TRUE(single.cables.empty());
    EXPECT_NEAR(single.stops[0].rect.center().x(), 400, 1e-9);

    // Stops wider than 220 make 18% exceed 39.6, so every cable starts exactly at the capped
    // offset.
    const auto huge = RigSceneLayout::of(rigNamed("club"), std::nullopt, 3, QSizeF(4000, 2000));
    ASSERT_GT(huge.stops[0].rect.width(), 220);
    for (const auto& cable : huge.cables)
        EXPECT_NEAR(cable.curve.p0.x() - huge.stops[&cable - huge.cables.data()].port.x(), 39.6, 1e-9);
}

TEST(RigSceneLayout, SmallOrEmptySizesClampInsteadOfTurningNegative) {
    const Rig& producer = rigNamed("producer");
    // Narrower than the gaps between the stops, no height, no size at all: nothing to draw.
    for (const QSizeF size : {QSizeF(0, 0), QSizeF(150, 290), QSizeF(800, 0), QSizeF(-10, 50)}) {
        const auto layout = RigSceneLayout::of(producer, 0, 0, size);
        EXPECT_TRUE(layout.stops.empty()) << size.width() << "x" << size.height();
        EXPECT_TRUE(layout.cables.empty());
    }
    // A low scene sags less than the labels drop: the shift stops at the whole run.
    const auto low = RigSceneLayout::of(producer, 0, 0, QSizeF(800, 10));
    ASSERT_EQ(low.cables.size(), 2u);
    for (const auto& cable : low.cables) {
        EXPECT_FALSE(std::isnan(cable.labelShift));
        EXPECT_NEAR(cable.labelShift, cable.curve.p3.x() - cable.curve.p0.x(), 1e-9);
    }
}

TEST(RigSceneMotion, TimePlugAndPulses) {
    // A given time wins. Without one, the flag set gives a fixed 0.6; unset, the result is the
    // time since the start (12.5 − 10 = 2.5), clamped at 0.
    EXPECT_EQ(RigSceneMotion::sceneTime(1.43, true, 0, 50), 1.43);
    EXPECT_EQ(RigSceneMotion::sceneTime(std::nullopt, true, 0, 50), 0.6);
    EXPECT_EQ(RigSceneMotion::sceneTime(std::nullopt, false, 10, 12.5), 2.5);
    EXPECT_EQ(RigSceneMotion::sceneTime(std::nullopt, false, 10, 9), 0) << "never before the start";

    const struct {
        double time;
        double progress;
    } plug[] = {{0, 0},         {0.6, 1 - std::pow(1 - 0.6 / 1.43, 3)}, {1.43, 1}, {2.0, 1}, {2.6, 0},
                {2.6 + 1.43, 1}};
    for (const auto& c : plug)
        EXPECT_NEAR(RigSceneMotion::plugProgress(c.time), c.progress, 1e-9) << c.time;
    EXPECT_NEAR(RigSceneMotion::plugProgress(0.6), 0.804, 5e-4);

    // A signal of 0.02 draws no pulses, while 0.021 already draws three.
    EXPECT_TRUE(RigSceneMotion::pulses(1, 0.02).empty());
    EXPECT_EQ(RigSceneMotion::pulses(1, 0.021).size(), 3u);
    double largest = 0;
    // Sweeps 1.5 s at full signal: pulses stay between 16% and 84% along the cable, and the
    // largest radius reaches 7.
    for (double t = 0; t < 1.5; t += 0.01)
        for (const auto& pulse : RigSceneMotion::pulses(t, 1)) {
            largest = std::max(largest, pulse.radius);
            EXPECT_GE(pulse.position, 0.16);
            EXPECT_LE(pulse.position, 0.84);
        }
    EXPECT_NEAR(largest, 7, 1e-3) << "at full signal the pulses reach a radius of 7";
}

TEST(Cubic, LeadingPartCoversItsShareOfTheLength) {
    const Cubic curve{QPointF(0, 0), QPointF(0, 90), QPointF(300, 90), QPointF(300, 0)};
    const Cubic whole = curve.leading(1);
    EXPECT_NEAR(whole.p3.x(), 300, 1e-6);
    // The curve is symmetric, so half its length ends at x = 150. Cutting by length is
    // approximated here, which the 0.05 tolerance allows; a share of 0 ends at the start point.
    const Cubic half = curve.leading(0.5);
    EXPECT_NEAR(half.p3.x(), 150, 0.05) << "the symmetric curve's middle by length";
    EXPECT_EQ(curve.leading(0).p3, curve.p0);
}

} // namespace
} // namespace tolvane
