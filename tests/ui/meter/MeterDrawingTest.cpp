/*
 * Checks that MeterDrawing::draw turns meter levels into a DrawList of two rows of rounded segment
 * boxes, with row labels, a bracket stroke and caption over the target zone, seven scale ticks and
 * a readout, and that the compact form draws only the boxes. Each test draws a list and pulls its
 * items apart by type with itemsOf. rows splits the boxes in half, so it relies on the left row's
 * boxes coming first and on no other boxes being drawn. Positions follow the square-root scale,
 * where a fraction p of the bar reads -60 + 60 √p dB, so -6 dB sits at 0.81 and -10 dB at 25/36.
 */
#include "ui/meter/MeterDrawing.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::itemsOf;

/** A full meter 416 wide: the bar is 400 wide after the 16-pixel label column. */
constexpr double fullWidth = 416;

// One row's segment boxes in drawing order, whose x grows with the index.
struct Row {
    std::vector<DrawList::Box> segments;

    // Returns the indices drawn fully opaque, and fails the test for any other segment whose
    // opacity is not the dim 0.16, so a third opacity cannot pass unnoticed.
    std::vector<int> lit() const {
        std::vector<int> indices;
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (segments[i].opacity == 1)
                indices.push_back(static_cast<int>(i));
            else
                EXPECT_DOUBLE_EQ(segments[i].opacity, 0.16) << i;
        return indices;
    }
};

/** The left and right rows of segments. */
std::pair<Row, Row> rows(const DrawList& list) {
    const auto boxes = itemsOf<DrawList::Box>(list);
    // Integer halving: 112 boxes give 56 to each row, and an odd count would hand the extra box to
    // the right row.
    const auto half = static_cast<std::ptrdiff_t>(boxes.size() / 2);
    return {Row{{boxes.begin(), boxes.begin() + half}}, Row{{boxes.begin() + half, boxes.end()}}};
}

// Inclusive at both ends: range(0, 6) is the seven indices 0 to 6, and a first above last gives an
// empty list.
std::vector<int> range(int first, int last) {
    std::vector<int> indices;
    for (int i = first; i <= last; ++i)
        indices.push_back(i);
    return indices;
}

// Appends after the run, which matches the ascending order of lit() only when extra lies past the
// run, as segment 55 after 0 to 6 does.
std::vector<int> with(std::vector<int> indices, int extra) {
    indices.push_back(extra);
    return indices;
}

/** The text items by their words. */
const DrawList::Text* text(const std::vector<DrawList::Text>& texts, const QString& words) {
    // Returns the first text item with exactly these words, or null; the pointer points into texts
    // and is only good while that vector lives.
    for (const auto& each : texts)
        if (each.text == words)
            return &each;
    return nullptr;
}

TEST(MeterDrawing, SegmentsLightUpToTheLevelAndAtTheHold) {
    // Levels are given as left level, right level, left hold, right hold and clip flag, as the
    // cases show: the third value drives the left row's hold and the fourth the right's.
    const struct {
        const char* what;
        MeterLevels levels;
        int segments;
        std::vector<int> left;
        std::vector<int> right;
    } cases[] = {
        {"silence", {}, 56, {}, {}},
        {"a level of 0 dB lights every segment", {0, 0, 0, 0}, 56, range(0, 55), range(0, 55)},
        {"-6 dB lights the segments that start below it", {-6, -6, -60, -60}, 48, range(0, 38), range(0, 38)},
        {"a hold of 0 dB lights the last segment over a lower level",
         {-40, -60, 0, -60},
         56,
         with(range(0, 6), 55),
         {}},
        {"a hold just above the floor lights segment 0", {-60, -60, -59.9f, -60}, 56, {0}, {}},
        {"a hold inside the lit part adds nothing", {-6, -60, -12, -60}, 48, range(0, 38), {}},
        {"each row follows its own channel", {-60, -3, -60, -1}, 20, {}, with(range(0, 18), 19)},
    };
    // Worked cases: 48 × 0.81 = 38.88, so at -6 dB segments 0 to 38 start below it; -40 dB is 1/9
    // of 56 ≈ 6.2, lighting 0 to 6; on the right, 20 × 0.9025 = 18.05 lights 0 to 18 at -3 dB and
    // the -1 dB hold lands at 19; a -12 hold at 48 × 0.64 = 30.7 falls inside 0 to 38.
    for (const auto& c : cases) {
        const auto [left, right] = rows(MeterDrawing::draw(c.levels, false, c.segments, fullWidth));
        // ASSERT returns from the whole test, so a wrong count ends it before the later cases run.
        ASSERT_EQ(left.segments.size(), std::size_t(c.segments)) << c.what;
        EXPECT_EQ(left.lit(), c.left) << c.what;
        EXPECT_EQ(right.lit(), c.right) << c.what;
    }
}

TEST(MeterDrawing, SegmentColoursFollowTheLevelAtTheirMiddle) {
    // 48 segments: 0-32 green, 33-42 lime, 43-46 amber, and 47 alone red (its middle is at -0.40 dB).
    const auto [left, right] = rows(MeterDrawing::draw({}, false, 48, fullWidth));
    // Segment i's middle lies at (i + 0.5) / 48 of the bar: segment 32's at 0.677 reads about
    // -10.6 dB and segment 33's at 0.698 about -9.9 dB, so the green-to-lime change falls between
    // them; likewise 42 and 43 read about -3.5 and -2.9 dB. Silent levels suffice, since dim
    // segments carry their colour too.
    for (int i = 0; i < 48; ++i) {
        const QColor& expected = i <= 32   ? Palette::green()
                                 : i <= 42 ? Palette::lime()
                                 : i <= 46 ? Palette::amber()
                                           : Palette::red();
        EXPECT_EQ(left.segments[i].colour, expected) << i;
        EXPECT_EQ(right.segments[i].colour, expected) << i;
    }
}

TEST(MeterDrawing, FullAndCompactRowsTakeTheirPlaces) {
    // Full: 40 segments on the 400 bar step by 10, each 8.5 wide with a 1.5 gap, in rows 14 high
    // at 26 and 46. Compact: 240 / 40 = 6 per step, 5 wide, rows 7 high at 0 and 10, with no label
    // column.
    const struct {
        bool compact;
        double width;
        double x0;
        double step;
        double segmentWidth;
        double top[2];
        double height;
    } cases[] = {
        {false, fullWidth, 16, 10, 8.5, {26, 46}, 14},
        {true, 240, 0, 6, 5, {0, 10}, 7},
    };
    for (const auto& c : cases) {
        const auto list = MeterDrawing::draw({}, c.compact, 40, c.width);
        const auto [left, right] = rows(list);
        for (int row = 0; row < 2; ++row) {
            const auto& segments = row == 0 ? left.segments : right.segments;
            // The first two segments fix the start and the step; segment 39 catches any drift that
            // builds up along the row.
            for (int i : {0, 1, 39}) {
                const QRectF& rect = segments[i].rect;
                EXPECT_NEAR(rect.x(), c.x0 + c.step * i, 1e-9) << c.compact << " " << row << " " << i;
                EXPECT_EQ(rect.y(), c.top[row]);
                EXPECT_NEAR(rect.width(), c.segmentWidth, 1e-9);
                EXPECT_EQ(rect.height(), c.height);
                EXPECT_DOUBLE_EQ(segments[i].radius, 1.5);
            }
        }
        if (c.compact) {
            EXPECT_TRUE(itemsOf<DrawList::Text>(list).empty());
            EXPECT_TRUE(itemsOf<DrawList::Stroke>(list).empty());
        }
    }
    // The compact height of 17 is the second row's top of 10 plus its height of 7.
    EXPECT_EQ(MeterLayout::of(false).height, 80);
    EXPECT_EQ(MeterLayout::of(true).height, 17);
}

TEST(MeterDrawing, FullMeterLabelsTargetZoneAndTicks) {
    const auto list = MeterDrawing::draw({}, false, 56, fullWidth);
    const auto texts = itemsOf<DrawList::Text>(list);

    const auto* left = text(texts, "L");
    const auto* right = text(texts, "R");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->at, QPointF(5, 33));
    EXPECT_EQ(right->at, QPointF(5, 53));
    EXPECT_EQ(left->font, (FontSpec{FontFace::system, 10, FontWeight::semibold}));
    EXPECT_EQ(left->colour, Palette::grey());

    // The bracket spans -10 dB to -6 dB less its gap, open at the bottom, 3 pixels deep.
    const auto strokes = itemsOf<DrawList::Stroke>(list);
    ASSERT_EQ(strokes.size(), 1u);
    // x1 is where -10 dB falls, 16 + 400 × 25/36 ≈ 293.8; x2 is where -6 dB falls, 16 + 324 = 340,
    // less the 1.5 segment gap, giving 338.5.
    const double x1 = 16 + 400 * 25.0 / 36;
    const double x2 = 16 + 400 * 0.81 - 1.5;
    const QPainterPath& bracket = strokes[0].path;
    // A move to the lower-left end, then lines up, across and back down, in the same order as the
    // corners.
    ASSERT_EQ(bracket.elementCount(), 4);
    const QPointF corners[] = {{x1, 24}, {x1, 21}, {x2, 21}, {x2, 24}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(bracket.elementAt(i).x, corners[i].x(), 1e-9) << i;
        EXPECT_NEAR(bracket.elementAt(i).y, corners[i].y(), 1e-9) << i;
    }
    EXPECT_EQ(strokes[0].style, (StrokeStyle{1.5, Qt::RoundCap, Qt::RoundJoin, 10, {}, 0}));
    EXPECT_EQ(strokes[0].colour, Palette::lime());
    const auto* caption = text(texts, "one track peaks here");
    ASSERT_TRUE(caption);
    EXPECT_NEAR(caption->at.x(), (x1 + x2) / 2, 1e-9);
    EXPECT_EQ(caption->at.y(), 12);
    EXPECT_EQ(caption->colour, Palette::lime());

    // Each tick sits at its decibel's fraction of the 400 bar after the 16-pixel label column: -40
    // at 1/9, -24 at 0.36, -18 at 0.49, -3 at 0.9025. Only -3 and 0 dB are amber, and 0 dB is
    // anchored trailing at the bar's right end, 416.
    const struct {
        const char* words;
        double x;
        TextAnchor anchor;
        const QColor& colour;
    } ticks[] = {
        {"-40", 16 + 400 / 9.0, TextAnchor::centre, Palette::grey()},
        {"-24", 16 + 400 * 0.36, TextAnchor::centre, Palette::grey()},
        {"-18", 16 + 400 * 0.49, TextAnchor::centre, Palette::grey()},
        {"-10", 16 + 400 * 25.0 / 36, TextAnchor::centre, Palette::grey()},
        {"-6", 16 + 400 * 0.81, TextAnchor::centre, Palette::grey()},
        {"-3", 16 + 400 * 0.9025, TextAnchor::centre, Palette::amber()},
        {"0 dB", 416, TextAnchor::trailing, Palette::amber()},
    };
    for (const auto& tick : ticks) {
        const auto* label = text(texts, tick.words);
        ASSERT_TRUE(label) << tick.words;
        EXPECT_NEAR(label->at.x(), tick.x, 1e-9) << tick.words;
        EXPECT_EQ(label->at.y(), 71) << tick.words;
        EXPECT_EQ(label->anchor, tick.anchor) << tick.words;
        EXPECT_EQ(label->colour, tick.colour) << tick.words;
        EXPECT_EQ(label->font, (FontSpec{FontFace::system, 10})) << tick.words;
    }
}

TEST(MeterDrawing, ReadoutShowsTheClipLampOrTheLouderHold) {
    // The readout shows the louder hold to one decimal: -14 against -12.25 gives -12.2. A hold of
    // -59.96, just above the floor, reads -60.0 rather than No signal. A hold above 0 dB, such as
    // 1.5, shows as it is, and the clip flag wins even at 0 dB.
    const struct {
        MeterLevels levels;
        const char* words;
        const QColor& colour;
    } cases[] = {
        {{}, "No signal", Palette::grey()},
        {{-60, -60, -60, -60, true}, "Clipped", Palette::red()},
        {{-50, -50, -12, -14}, "Peak  -12.0 dB", Palette::grey()},
        {{-50, -50, -14, -12.25f}, "Peak  -12.2 dB", Palette::grey()},
        {{-50, -50, -60, -59.96f}, "Peak  -60.0 dB", Palette::grey()},
        {{0, 0, 1.5f, 0.2f}, "Peak  1.5 dB", Palette::grey()},
        {{0, 0, 0, 0, true}, "Clipped", Palette::red()},
    };
    for (const auto& c : cases) {
        const auto texts = itemsOf<DrawList::Text>(MeterDrawing::draw(c.levels, false, 56, fullWidth));
        // The readout must be the last text item, after the labels, caption and ticks.
        const auto& readout = texts.back();
        EXPECT_EQ(readout.text, c.words);
        // draw and readout are held to the same words, so the two cannot drift apart.
        EXPECT_EQ(MeterDrawing::readout(c.levels), c.words);
        EXPECT_EQ(readout.colour, c.colour) << c.words;
        EXPECT_EQ(readout.at, QPointF(16, 9));
        EXPECT_EQ(readout.anchor, TextAnchor::leading);
        EXPECT_EQ(readout.font, (FontSpec{FontFace::system, 11, FontWeight::medium}));
    }
}

TEST(MeterDrawing, ClippedWithQuietLevelsStillDrawsTheLevels) {
    // -30 dB is 0.25 of the bar and 40 × 0.25 = 10, lighting segments 0 to 9; the -30 hold lands
    // on 9, inside the lit part, so clipping changes only the readout.
    const auto list = MeterDrawing::draw({-30, -60, -30, -60, true}, false, 40, fullWidth);
    const auto [left, right] = rows(list);
    EXPECT_EQ(left.lit(), range(0, 9));
    EXPECT_TRUE(right.lit().empty());
    EXPECT_EQ(itemsOf<DrawList::Text>(list).back().text, "Clipped");
}

TEST(MeterDrawing, WithoutSegmentsTheTextsAreStillDrawn) {
    // A zero or negative count gives no boxes, while the labels, caption, ticks, readout and
    // bracket stay.
    for (int segments : {0, -3}) {
        const auto list = MeterDrawing::draw({}, false, segments, fullWidth);
        EXPECT_TRUE(itemsOf<DrawList::Box>(list).empty());
        EXPECT_EQ(itemsOf<DrawList::Text>(list).size(), 11u); // 2 row labels, caption, 7 ticks, readout
        EXPECT_EQ(itemsOf<DrawList::Stroke>(list).size(), 1u);
    }
}

TEST(MeterDrawing, AccessibilityValueGivesWholeDecibels) {
    // Whole decibels come from the levels, not the holds: -12.4 gives -12 and -6.6 gives -7, while
    // 2.5 gives 2, so an exact half does not round up. The clip flag leaves the text unchanged.
    EXPECT_EQ(MeterDrawing::accessibilityValue({-12.4f, -6.6f, 0, 0}), "Left -12, right -7 decibels");
    EXPECT_EQ(MeterDrawing::accessibilityValue({}), "Left -60, right -60 decibels");
    EXPECT_EQ(MeterDrawing::accessibilityValue({0, 2.5f, 0, 0, true}), "Left 0, right 2 decibels");
}

} // namespace
} // namespace tolvane
