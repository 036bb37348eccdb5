// The faceplate's scroll bar: its slot and cap, nothing while there is nothing to scroll, and the
// style that lays a real scroll bar out without arrows and paints it so.

#include "ui/paint/ScrollBarDrawing.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Cap = ScrollBarDrawing::Cap;

// In a 10x200 bar the slot is inset 3 across and 2 along, so it is 4 wide and 196 long. The cap is
// inset 2 across and 1 along the slider, so a 60-long slider at 50 gives a 58-long cap at 51.
TEST(ScrollBarDrawing, ASlotAlongTheBarAndACapInItLitByThePointer) {
    const QRectF bar(0, 0, 10, 200);
    const QRectF slider(0, 50, 10, 60);
    // Only the final flag differs from the calls below, and false leaves the list empty.
    EXPECT_TRUE(ScrollBarDrawing::draw(bar, slider, Qt::Vertical, Cap::resting, false).items.empty())
        << "nothing to scroll, nothing drawn";

    // Each pointer state picks the cap's colour and opacity: grey at 0.7 while resting, full grey
    // when hovered, chalk at 0.9 while dragged.
    const struct {
        Cap cap;
        QColor colour;
        double opacity;
    } cases[] = {
        {Cap::resting, Palette::grey(), 0.7},
        {Cap::hovered, Palette::grey(), 1},
        {Cap::dragged, Palette::chalk(), 0.9},
    };
    for (const auto& each : cases) {
        const auto boxes =
            test::itemsOf<DrawList::Box>(ScrollBarDrawing::draw(bar, slider, Qt::Vertical, each.cap, true));
        // There are exactly two boxes, slot first and cap second, and the indexing below relies on
        // that order.
        ASSERT_EQ(boxes.size(), 2u);
        const auto& slot = boxes[0];
        EXPECT_EQ(slot.rect, QRectF(3, 2, 4, 196)) << "a narrow slot, centred, the bar's length";
        EXPECT_EQ(slot.colour, Palette::plate());
        const auto& cap = boxes[1];
        EXPECT_EQ(cap.rect, QRectF(2, 51, 6, 58)) << "the cap rides in the slot, as long as the slider";
        EXPECT_EQ(cap.radius, 3) << "a capsule";
        EXPECT_EQ(cap.colour, each.colour);
        EXPECT_DOUBLE_EQ(cap.opacity, each.opacity);
    }
    // The horizontal case swaps the axes, so the cap runs 51..109 along and 2..8 across.
    const auto across = test::itemsOf<DrawList::Box>(
        ScrollBarDrawing::draw({0, 0, 200, 10}, {50, 0, 60, 10}, Qt::Horizontal, Cap::resting, true));
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[1].rect, QRectF(51, 2, 58, 6)) << "a horizontal bar the same way across";
}

/** The rectangle the application's style gives `part` of `bar`. */
QRect partOf(const QScrollBar& bar, QStyle::SubControl part) {
    // The option is filled from the bar's own range, position and steps, so the rectangles are the
    // ones the style computes for this widget.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

TEST(ScrollBarDrawing, TheStyleGivesScrollBarsNoArrowsACapAsLongAsThePageAndNoBarWithoutAPage) {
    QScrollBar bar(Qt::Vertical);
    // The bar takes the style's hinted width, which must equal ScrollBarDrawing::extent, and is
    // 400 tall.
    bar.resize(bar.sizeHint().width(), 400);
    EXPECT_EQ(bar.sizeHint().width(), ScrollBarDrawing::extent);

    // Range 0..0 leaves nothing to scroll, so the widget must paint nothing.
    bar.setRange(0, 0);
    bar.setPageStep(400);
    const QImage still = test::renderWidget(bar, bar.size());
    EXPECT_TRUE(test::inkBounds(still).isEmpty()) << "a view that fits shows no bar";

    // A page a quarter of the whole, scrolled to the middle.
    bar.setRange(0, 1200);
    bar.setPageStep(400);
    bar.setValue(600);
    EXPECT_TRUE(partOf(bar, QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(partOf(bar, QStyle::SC_ScrollBarSubLine).isEmpty());
    // Range 1200 plus a 400 page makes 1600 in all. The cap is therefore 400 * 400 / 1600 = 100
    // long, and value 600 of 1200 puts it halfway along the free 300, at 150.
    EXPECT_EQ(partOf(bar, QStyle::SC_ScrollBarSlider), QRect(0, 150, 10, 100));
    EXPECT_EQ(partOf(bar, QStyle::SC_ScrollBarSubPage), QRect(0, 0, 10, 150));
    EXPECT_EQ(partOf(bar, QStyle::SC_ScrollBarAddPage), QRect(0, 250, 10, 150));
    // A range of 100000 would make the cap 400 * 400 / 100400, under 2 pixels, so the style holds
    // it at sliderMinimum.
    bar.setRange(0, 100000);
    EXPECT_EQ(partOf(bar, QStyle::SC_ScrollBarSlider).height(), ScrollBarDrawing::sliderMinimum)
        << "a long page still has a cap to take";

    bar.setRange(0, 1200);
    const QImage scrolling = test::renderWidget(bar, bar.size());
    test::saveArtifact(scrolling, "scroll-bar");
    // The value is still 600, so the cap spans rows 150..250 and columns 2..8. Column 2 at row 200
    // must show the resting grey at 0.7.
    EXPECT_TRUE(test::sameColour(test::pixelAt(scrolling, 2, 200), test::atOpacity(Palette::grey(), 0.7), 3))
        << "the cap";
    EXPECT_EQ(test::pixelAt(scrolling, 1, 200).alpha(), 0) << "beside the cap the card shows through";
    EXPECT_GT(test::pixelAt(scrolling, 5, 50).alpha(), 0) << "the slot above the cap";
}

} // namespace
} // namespace tolvane
