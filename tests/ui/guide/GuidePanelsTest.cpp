// The stage panels as the guide places them at its smallest size: nothing of a text is cut off,
// each part stands where the design puts it, and the coach's lock comes in on the spring.

#include "setup/SetupGuide.h"
#include "ui/guide/GuideCanvas.h"
#include "ui/guide/GuideRig.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/PlugPanel.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane {
namespace {

// Gives the widget's rectangle in the view's coordinates, so parts nested at any depth can be
// compared on one frame; `view` has to be an ancestor of `widget` for `mapTo` to reach it.
QRect placeIn(const QWidget& widget, const QWidget& view) {
    return QRect(widget.mapTo(&view, QPoint(0, 0)), widget.size());
}

// Searches every label under the panel, at any depth, and returns the first whose whole text
// equals `text`; it returns null when none does, and the callers assert on that.
QLabel* labelReading(const QWidget& panel, const std::string& text) {
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (label->text().toStdString() == text)
            return label;
    return nullptr;
}

/** Locks the coach: a held peak of -8 dB, read again and again for more than three seconds. */
void lock(test::GuideRig& guide) {
    guide.select("usb", "DDJ-400");
    // Eight readings half a second apart, with the odd and even steps nudging the hair apart; the
    // eighth comes 7 × 0.5 = 3.5 s after the first, past the three seconds.
    for (int step = 1; step <= 8; ++step) {
        guide.hold(-8, step);
        guide.advance(0.5);
    }
}

TEST(GuidePanels, TheCoachsHeadlineStandsWholeOnItsBoxBesideTheGaugeInItsPlace) {
    test::GuideRig guide;
    GuideView& view = guide.open("turntables", 3);
    LevelPanel* level = view.levelPanel();
    ASSERT_NE(level, nullptr);

    // The design pulls the gauge 12 out of the 56 inset; the texts follow the gauge's 212 and 34.
    EXPECT_EQ(placeIn(*level->gauge(), view).topLeft().x(), 56 - 12);
    // The texts start at 56 + 212 + 34 = 302: the inset, then the gauge's width, then the gap.
    EXPECT_EQ(placeIn(*level->headlineBox(), view).x(), 56 + 212 + 34);
    EXPECT_EQ(level->headlineBox()->height(), 56);

    // Checks the headline in the current state of the coach; the trace names that state in any
    // failure.
    const auto expectWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        const QLabel& headline = *level->headline();
        EXPECT_EQ(headline.text().toStdString(), level->content().headline);
        EXPECT_EQ(placeIn(headline, view).bottom(), placeIn(*level->headlineBox(), view).bottom())
            << "set at the bottom of its box";
        const QFontMetricsF metrics(headline.font());
        EXPECT_EQ(headline.font().pixelSize(), 64);
        // With the label bottom-aligned, its baseline sits the font's descent above the label's
        // bottom; the tight rectangle is measured from the baseline (its top is negative), so
        // moving it down by the baseline gives label coordinates.
        const double baseline = headline.height() - metrics.descent();
        const QRectF glyphs = metrics.tightBoundingRect(headline.text()).translated(0, baseline);
        EXPECT_GE(glyphs.top(), 0) << "the letters' tops are inside the label";
        EXPECT_LE(glyphs.bottom(), headline.height());
    };
    expectWhole("no source");
    // The locked headline is a different text, so it is checked again after the lock.
    lock(guide);
    ASSERT_TRUE(level->coach().locked());
    expectWhole("locked");
}

TEST(GuidePanels, TheLockBringsFinishAndTheHeadlineInOnTheSpringUnlessMotionIsReduced) {
    // Runs once animated and once with reduced motion, the third argument to `open`.
    for (const bool moving : {true, false}) {
        SCOPED_TRACE(moving ? "moving" : "still");
        test::GuideRig guide;
        LevelPanel* level = guide.open("turntables", 3, moving).levelPanel();
        ASSERT_NE(level, nullptr);
        lock(guide);
        ASSERT_TRUE(level->coach().locked());
        // The finish key and the headline must still be mid-fade when checked after the lock, or
        // stand with no effect at all when still.
        for (QWidget* part : std::initializer_list<QWidget*>{level->finishKey(), level->headline()}) {
            const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect());
            if (moving) {
                ASSERT_NE(effect, nullptr) << "it comes in";
                EXPECT_LT(effect->opacity(), 1);
            } else {
                EXPECT_EQ(effect, nullptr) << "it is there at once";
            }
        }
    }
}

TEST(GuidePanels, ACablesTextsStandCentredOnItsConnector) {
    for (const char* id : {"controller-mac", "controller-tablet", "turntables"}) {
        SCOPED_TRACE(id);
        test::GuideRig guide;
        GuideView& view = guide.open(id, 1);
        PlugPanel* plug = view.plugPanel();
        ASSERT_NE(plug, nullptr);
        // The canvas has no meta-object of its own, so Qt's search would count every widget.
        std::vector<GuideCanvas*> canvases;
        for (QWidget* child : plug->findChildren<QWidget*>())
            if (auto* canvas = dynamic_cast<GuideCanvas*>(child))
                canvases.push_back(canvas);
        // Exactly one canvas lies on the plug panel, and its centre is the mark the texts must
        // share.
        ASSERT_EQ(canvases.size(), 1u) << "the connector";
        const QRect connector = placeIn(*canvases.front(), view);

        const auto& content = plug->content();
        QLabel* heading = labelReading(*plug, content.heading);
        QLabel* from = labelReading(*plug, content.from.gear);
        QLabel* to = labelReading(*plug, content.to.gear);
        ASSERT_TRUE(heading && from && to);
        // The text block runs from the heading's top down to the lower of the two gear labels; its
        // middle must fall within 1.5 px of the connector's middle, so a top of 100 and a bottom
        // of 200 need a centre near 150.
        const int top = placeIn(*heading, view).top();
        const int bottom = std::max(placeIn(*from, view).bottom(), placeIn(*to, view).bottom());
        EXPECT_NEAR((top + bottom) / 2.0, connector.center().y(), 1.5);
    }
}

TEST(GuidePanels, EveryRigsNotesShowWholeInTheirPopup) {
    // Every rig the guide offers, including those no other test opens.
    for (const Rig& rig : SetupGuide::rigs()) {
        SCOPED_TRACE(rig.id);
        test::GuideRig guide;
        PlugPanel* plug = guide.open(rig.id, 1).plugPanel();
        ASSERT_NE(plug, nullptr);
        plug->showNotes();
        // The popup lays out its labels on the following event turns, so sizes are read only after
        // settling.
        guide.settle();
        QWidget* notes = plug->notes();
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->width(), 560);
        const auto labels = notes->findChildren<QLabel*>();
        // Four labels for each rig, and two more when the rig names an alternative.
        ASSERT_EQ(labels.size(), rig.alternative.empty() ? 4 : 6);
        for (const QLabel* label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            // A wrapped label needs the height its text takes at its current width; an unwrapped
            // one needs only its size hint.
            const int needed =
                label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << "every line of it";
            EXPECT_GE(label->y(), 20);
            // `bottom()` is the last row inside the label, so adding 1 gives its lower edge, which
            // must stay 20 px clear of the popup's bottom.
            EXPECT_LE(label->geometry().bottom() + 1, notes->height() - 20) << "inside the padding";
        }
        notes->close();
    }
}

} // namespace
} // namespace tolvane
