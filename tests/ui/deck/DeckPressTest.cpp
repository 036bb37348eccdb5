/*
 * Checks DeckPress, which turns a deck state, meter levels, a size, a hover amount and a clock
 * into texts, an icon and a DrawList, as static functions with no widget. The tests read the
 * list's Text and Fill items in drawing order. They also compare two lists with DrawList::changes
 * to see which region a clock tick repaints.
 */
#include "ui/deck/DeckPress.h"
#include "ui/style/Palette.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/fixtures/Offscreen.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>

namespace tolvane {
namespace {

// The icon tracks the current state: playing shows play and paused shows pause. Setup and starting
// keep the same caption under the pointer.
TEST(DeckPress, TextsFollowTheStateInTheirOrder) {
    const struct {
        DeckState state;
        const char* caption;
        const char* hovered;
        const char* label;
        const char* help;
        DeckPressIcon icon;
    } cases[] = {
        {{DeckState::Playing{1, 2, false}},
         "PLAYBACK",
         "PRESS TO PAUSE",
         "Pause or resume playback",
         "Pause or resume (Space)",
         DeckPressIcon::play},
        {{DeckState::Playing{1, 2, true}},
         "PAUSED",
         "PRESS TO PLAY",
         "Pause or resume playback",
         "Pause or resume (Space)",
         DeckPressIcon::pause},
        {{DeckState::Recording{}},
         "REC",
         "PRESS TO STOP",
         "Stop recording",
         "Stop and save the take (Ctrl+Alt+Super+R)",
         DeckPressIcon::square},
        {{DeckState::NoSource{}}, "SETUP", "SETUP", "Open setup", "Set up your source", DeckPressIcon::dot},
        {{DeckState::Listening{}},
         "LISTENING",
         "PRESS TO RECORD",
         "Record",
         "Record (Ctrl+Alt+Super+R)",
         DeckPressIcon::dot},
        {{DeckState::Ready{}},
         "READY",
         "PRESS TO RECORD",
         "Record",
         "Record (Ctrl+Alt+Super+R)",
         DeckPressIcon::dot},
        {{DeckState::Starting{}},
         "STARTING",
         "STARTING",
         "Record",
         "Record (Ctrl+Alt+Super+R)",
         DeckPressIcon::dot},
    };
    for (const auto& c : cases) {
        const DeckPressTexts texts = DeckPress::texts(c.state);
        EXPECT_EQ(texts.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(texts.hoveredCaption, QString::fromLatin1(c.hovered)) << c.caption;
        EXPECT_EQ(texts.accessibilityLabel, QString::fromLatin1(c.label)) << c.caption;
        EXPECT_EQ(texts.helpText, QString::fromLatin1(c.help)) << c.caption;
        EXPECT_EQ(DeckPress::icon(c.state), c.icon) << c.caption;
    }
}

TEST(DeckPress, ThePeakReadsTheLouderHoldOrTheClipLamp) {
    const struct {
        MeterLevels levels;
        const char* text;
    } cases[] = {
        {{-60, -60, -60, -60, false}, "NO SIGNAL"},
        {{-60, -60, -60, -59.96f, false}, "PEAK -60.0 dB"},
        {{-20, -20, -7.3f, -12, false}, "PEAK -7.3 dB"},
        {{-60, -60, -60, -60, true}, "CLIPPED"},
    };
    // The readout takes the larger of the third and fourth values to one decimal. At exactly -60
    // it reads NO SIGNAL, while -59.96 already shows a peak, rounded to -60.0. A set clip flag
    // reads CLIPPED even at -60.
    for (const auto& c : cases)
        EXPECT_EQ(DeckPress::peakReadout(c.levels), QString::fromLatin1(c.text));
    // At 200 both sizes read 9, not the 5.4 that the 10.8/400 ratio of 0.027 would give.
    EXPECT_EQ(DeckPress::captionSize(200), 9);
    EXPECT_EQ(DeckPress::peakSize(200), 9);
    EXPECT_DOUBLE_EQ(DeckPress::captionSize(400), 10.8);
}

/** The texts of a press area's list, with their colours. */
std::vector<std::pair<QString, QColor>> textsOf(const DrawList& list) {
    std::vector<std::pair<QString, QColor>> texts;
    for (const auto& text : test::itemsOf<DrawList::Text>(list))
        texts.push_back({text.text, text.colour});
    return texts;
}

DeckPressFrame frameOf(DeckState state, double hover) {
    const SystemTime now{};
    const bool recording = state.is<DeckState::Recording>();
    // Only a recording frame gets a start time, 5 s before now. Every frame has default levels,
    // size 400, no roll and time 0.
    const DeckClock clock =
        DeckClock::of(recording ? std::optional<SystemTime>(now - std::chrono::seconds(5)) : std::nullopt,
                      std::nullopt, 46, recording, now);
    return DeckPressFrame{std::move(state), MeterLevels{}, 400, hover, clock, nullptr, 0};
}

TEST(DeckPress, UnderThePointerTheCaptionSaysWhatAPressDoes) {
    const auto away = textsOf(DeckPress::draw(frameOf({DeckState::Ready{}}, 0)));
    const auto under = textsOf(DeckPress::draw(frameOf({DeckState::Ready{}}, 1)));
    // Away from the pointer, the first text is the state caption in grey; fully hovered, it is the
    // invitation in chalk. The last text is the peak readout.
    EXPECT_EQ(away.front(), (std::pair{QStringLiteral("READY"), Palette::grey()}));
    EXPECT_EQ(under.front(), (std::pair{QStringLiteral("PRESS TO RECORD"), Palette::chalk()}));
    EXPECT_EQ(away.back().first, QStringLiteral("NO SIGNAL"));

    // Half way through the ease both captions show, crossing over.
    const auto between = textsOf(DeckPress::draw(frameOf({DeckState::Ready{}}, 0.5)));
    // At hover 0.5 the state caption comes first, at half opacity, ahead of the invitation.
    EXPECT_EQ(between[0].first, QStringLiteral("READY"));
    EXPECT_EQ(between[1].first, QStringLiteral("PRESS TO RECORD"));
    EXPECT_NEAR(between[0].second.alphaF(), 0.5, 0.01);

    for (double hover : {0.0, 1.0}) {
        // Setup ignores hover: its caption stays lime and its first fill, the dot, stays opaque.
        // Ready's dot, by contrast, is drawn at 0.45.
        const auto setup = textsOf(DeckPress::draw(frameOf({DeckState::NoSource{}}, hover)));
        EXPECT_EQ(setup.front(), (std::pair{QStringLiteral("SETUP"), Palette::lime()}));
        const auto fills =
            test::itemsOf<DrawList::Fill>(DeckPress::draw(frameOf({DeckState::NoSource{}}, hover)));
        EXPECT_EQ(std::get<QColor>(fills.front().paint), Palette::lime()) << "the dot, fully opaque";
    }
    const auto readyDot = test::itemsOf<DrawList::Fill>(DeckPress::draw(frameOf({DeckState::Ready{}}, 0)));
    EXPECT_NEAR(std::get<QColor>(readyDot.front().paint).alphaF(), 0.45, 0.01);
}

TEST(DeckPress, TheClockDimsUnderThePointerOnlyWhileTheArmIsDown) {
    const auto clockAlpha = [](DeckState state, double hover) {
        const auto texts = textsOf(DeckPress::draw(frameOf(std::move(state), hover)));
        // The second text is the clock's first digit, right after the caption.
        return texts[1].second.alphaF(); // the first digit
    };
    // Hovering a recording dims the digits to 0.45; a ready deck under the pointer keeps them at
    // full opacity.
    EXPECT_NEAR(clockAlpha({DeckState::Recording{}}, 1), 0.45, 0.01);
    EXPECT_NEAR(clockAlpha({DeckState::Recording{}}, 0), 1, 0.01);
    EXPECT_NEAR(clockAlpha({DeckState::Ready{}}, 1), 1, 0.01);
}

// A tenth of a second on, the press area repaints its tenths alone; a second on, the second's
// digit's cell too, and never the caption or the peak.
TEST(DeckPress, ATickOfTheClockRepaintsOnlyTheDigitsThatChanged) {
    const SystemTime start{};
    // Each frame is a recording that began at start, drawn at start plus the given seconds, with
    // that time and the optional roll passed in.
    const auto at = [&](double seconds, const DeckClockRoll* roll) {
        const auto now =
            start + std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(seconds));
        return DeckPress::draw(DeckPressFrame{DeckState{DeckState::Recording{start}}, MeterLevels{}, 400, 0,
                                              DeckClock::of(start, std::nullopt, 46, true, now), roll,
                                              seconds});
    };
    const DrawList before = at(12.31, nullptr);
    // The pixels a text of the list covers, drawn alone.
    const auto inkOf = [&](const QString& text) {
        for (const auto& item : before.items)
            if (const auto* written = std::get_if<DrawList::Text>(&item); written && written->text == text)
                return QRectF(test::inkBounds(test::renderPainting(
                    {160, 160}, [&](QPainter& painter) { DrawList{{item}}.paint(painter); })));
        return QRectF();
    };
    const QRectF caption = inkOf(QStringLiteral("REC"));
    const QRectF peak = inkOf(QStringLiteral("NO SIGNAL"));
    ASSERT_FALSE(caption.isEmpty());
    ASSERT_FALSE(peak.isEmpty());

    // From 12.31 to 12.41 only the tenths change, so the region covers the ".3" ink and is under 8
    // px wider than it.
    const QRegion tenth = DrawList::changes(before, at(12.41, nullptr));
    EXPECT_TRUE(tenth.boundingRect().contains(inkOf(QStringLiteral(".3")).toAlignedRect()));
    EXPECT_LT(tenth.boundingRect().width(), inkOf(QStringLiteral(".3")).width() + 8) << "the tenths alone";

    DeckClockRoll roll;
    // The roll is shown 00:12 at 12.31 and 00:13 at 13.01.
    roll.show(QStringLiteral("00:12"), 12.31);
    roll.show(QStringLiteral("00:13"), 13.01);
    for (const double time : {13.01, 13.1, 13.2}) {
        const QRegion second =
            DrawList::changes(at(time - 0.1, time > 13.05 ? &roll : nullptr), at(time, &roll));
        EXPECT_FALSE(second.isEmpty()) << time;
        EXPECT_FALSE(second.intersects(caption.toAlignedRect())) << time;
        EXPECT_FALSE(second.intersects(peak.toAlignedRect())) << time;
        EXPECT_FALSE(second.intersects(inkOf(QStringLiteral("1")).toAlignedRect()))
            << "the tens stay, " << time;
    }
}

} // namespace
} // namespace tolvane
