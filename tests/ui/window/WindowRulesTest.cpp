// The main window's rules without widgets: what it shows, how large it is, what a press does,
// which number the deck shows, where links go and what the status line says.

#include "ui/window/LinkIntake.h"
#include "ui/window/ModeKeys.h"
#include "ui/window/StatusText.h"
#include "ui/window/TakeNumber.h"
#include "ui/window/TakePress.h"
#include "ui/window/WindowPlacement.h"
#include "ui/window/WindowRoute.h"
#include "ui/window/WindowSize.h"

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The table shows that no setup means the guide whatever the other two flags say; once set up, the
// takes page wins over the layout, so {true, true, true} is takes, not advanced.
TEST(WindowRoute, FollowsSetupThenTheTakesPageThenTheLayout) {
    struct Case {
        bool didSetup, showsTakes, isAdvanced;
        WindowRoute route;
    };
    const Case cases[] = {
        {false, false, false, WindowRoute::guide},  {false, true, true, WindowRoute::guide},
        {true, true, false, WindowRoute::takes},    {true, true, true, WindowRoute::takes},
        {true, false, true, WindowRoute::advanced}, {true, false, false, WindowRoute::simple},
    };
    // The message prints the three flags as digits, so a failing case reads like "101".
    for (const auto& each : cases)
        EXPECT_EQ(windowRoute(each.didSetup, each.showsTakes, each.isAdvanced), each.route)
            << each.didSetup << each.showsTakes << each.isAdvanced;
}

// The four numbers read as width minimum and ideal, then height minimum and ideal (the setup
// window later opens at 980 × 620, its ideal); before setup the guide's limits hold whatever
// isAdvanced says.
TEST(WindowSize, HasTheLimitsOfEachLayoutAndTheGuideOnesBeforeSetup) {
    EXPECT_EQ(WindowSize::of(false, false), (WindowSize{940, 980, 600, 620}));
    EXPECT_EQ(WindowSize::of(false, true), (WindowSize{940, 980, 600, 620}));
    EXPECT_EQ(WindowSize::of(true, true), (WindowSize{860, 920, 580, 620}));
    EXPECT_EQ(WindowSize::of(true, false), (WindowSize{440, 480, 540, 580}));
}

// within() lowers each number above the room to the room and leaves the rest: in 1022 × 560 the
// simple layout's heights 540 and 580 become 540 and 560, since only the ideal exceeds 560.
TEST(WindowSize, ARoomTooSmallForALayoutLowersItsIdealAndMinimumToTheRoom) {
    // 1022 × 520: a 1024 × 600 screen under a 32-pixel panel, less the title bar and the menu bar.
    const struct {
        bool didSetup, isAdvanced;
        int roomWidth, roomHeight;
        // Both widths of the advanced layout, 860 and 920, exceed a room 800 wide and so both
        // become 800; a width of 0 and a height of -20 give all zeros, never a negative size.
        WindowSize fitted;
    } cases[] = {
        {false, false, 1022, 520, {940, 980, 520, 520}},
        {true, true, 1022, 520, {860, 920, 520, 520}},
        {true, false, 1022, 520, {440, 480, 520, 520}},
        {true, false, 1022, 560, {440, 480, 540, 560}},
        {true, true, 800, 520, {800, 800, 520, 520}},
        // Where the layout fits, nothing changes.
        {false, false, 1920, 1000, WindowSize::of(false, false)},
        {true, true, 920, 620, WindowSize::of(true, true)},
        {true, false, 0, -20, {0, 0, 0, 0}},
    };
    // The message names the flags and the room, e.g. "10 in 1022x560".
    for (const auto& each : cases)
        EXPECT_EQ(WindowSize::of(each.didSetup, each.isAdvanced).within(each.roomWidth, each.roomHeight),
                  each.fitted)
            << each.didSetup << each.isAdvanced << " in " << each.roomWidth << "x" << each.roomHeight;
}

// The new left edge is the old one plus half the width lost: 100 + (600 − 480) / 2 = 160, and 300
// + (480 − 920) / 2 = 80; the halving rounds toward zero, so 481 to 480 keeps x at 0.
TEST(WindowSize, ResizingKeepsTheTopEdgeAndTheHorizontalCentre) {
    // 600 × 700 at (100, 200) becomes 480 × 580 at (160, 200): the top stays, the centre stays at 400.
    EXPECT_EQ(WindowSize::resized({100, 200, 600, 700}, 480, 580), (WindowSize::Frame{160, 200, 480, 580}));
    // Growing moves the left edge out by half the growth.
    EXPECT_EQ(WindowSize::resized({300, 50, 480, 580}, 920, 620), (WindowSize::Frame{80, 50, 920, 620}));
    // An odd difference leaves the centre within half a pixel.
    EXPECT_EQ(WindowSize::resized({0, 0, 481, 580}, 480, 580), (WindowSize::Frame{0, 0, 480, 580}));
}

TEST(WindowPlacement, KeepsTheTopAndTheCentreThenTheWholeFrameOnTheScreen) {
    using Frame = WindowPlacement::Frame;
    // Frames are x, y, width and height; panelBelow loses 32 rows at the bottom, smallScreen
    // starts 32 rows down and is 568 high.
    const Frame screen{0, 0, 1280, 800};
    const Frame panelBelow{0, 0, 1280, 768};
    const Frame smallScreen{0, 32, 1024, 568};
    // Margins read as left, top, right, bottom: a 480 × 603 window becomes a 482 × 628 frame, and
    // on the 1280 × 800 screen (1280 − 482) / 2 = 399 and (800 − 628) / 2 = 86 centre it.
    const WindowPlacement::Margins title{1, 20, 1, 5};
    // Going to advanced from {399, 86, 482, 628} keeps the centre at 399 + 241 = 640, so x = 640 −
    // 461 = 179; by the right edge 1031 − 461 = 570 would overrun 1280 and is pushed to 1280 − 922
    // = 358; by the bottom 150 + 668 > 800 brings y to 132.
    const struct {
        const char* name;
        std::optional<Frame> before;
        int width, height;
        WindowPlacement::Margins margins;
        Frame screen;
        Frame frame;
    } cases[] = {
        {"a fresh start is centred", std::nullopt, 480, 603, {}, screen, {400, 98, 480, 603}},
        {"centred with its title bar", std::nullopt, 480, 603, title, screen, {399, 86, 482, 628}},
        {"centred on a screen to the right",
         std::nullopt,
         480,
         600,
         {},
         {1280, 0, 1920, 1080},
         {2000, 240, 480, 600}},
        {"simple to advanced keeps the top and the centre",
         Frame{399, 86, 482, 628},
         920,
         643,
         title,
         screen,
         {179, 86, 922, 668}},
        {"advanced to simple", Frame{180, 86, 922, 668}, 480, 603, title, screen, {400, 86, 482, 628}},
        {"by the right edge it is pushed left",
         Frame{790, 100, 482, 628},
         920,
         643,
         title,
         screen,
         {358, 100, 922, 668}},
        {"by the left edge it is pushed right",
         Frame{0, 100, 482, 628},
         920,
         643,
         title,
         screen,
         {0, 100, 922, 668}},
        {"by the bottom it is pushed up",
         Frame{400, 150, 482, 628},
         920,
         643,
         title,
         screen,
         {180, 132, 922, 668}},
        {"above the top it comes down",
         Frame{400, -20, 482, 628},
         480,
         603,
         title,
         screen,
         {400, 0, 482, 628}},
        {"a panel's place is not available",
         Frame{400, 140, 482, 628},
         480,
         643,
         title,
         panelBelow,
         {400, 100, 482, 668}},
        {"larger than the screen takes the whole of it",
         Frame{300, 200, 482, 628},
         1400,
         900,
         title,
         screen,
         {0, 0, 1280, 800}},
        // 1024 × 600 under a 32-pixel panel at the top: no layout's height fits with the title bar.
        {"the guide on a small screen takes its height, centred across",
         std::nullopt,
         980,
         643,
         title,
         smallScreen,
         {21, 32, 982, 568}},
        {"simple on a small screen, fresh", std::nullopt, 480, 603, title, smallScreen, {271, 32, 482, 568}},
        {"simple to advanced there keeps the top and the centre",
         Frame{271, 32, 482, 568},
         920,
         643,
         title,
         smallScreen,
         {51, 32, 922, 568}},
        {"a window pushed under the panel comes out",
         Frame{40, 10, 482, 568},
         480,
         603,
         title,
         smallScreen,
         {40, 32, 482, 568}},
        {"a layout that fits there is left as it is",
         Frame{271, 100, 482, 428},
         480,
         403,
         title,
         smallScreen,
         {271, 100, 482, 428}},
    };
    // The name of each case is printed, so a failure says which placement went wrong.
    for (const auto& each : cases)
        EXPECT_EQ(WindowPlacement::frame(each.before, each.width, each.height, each.margins, each.screen),
                  each.frame)
            << each.name;
    // content() takes the margins back off: 180 + 1, 86 + 20, 922 − 2, 668 − 25 give {181, 106,
    // 920, 643}.
    EXPECT_EQ(WindowPlacement::content({180, 86, 922, 668}, title), (Frame{181, 106, 920, 643}));
    EXPECT_EQ(WindowPlacement::content({21, 32, 982, 568}, title), (Frame{22, 52, 980, 543}));
    // room() is the screen less the margins: 1024 − 2 = 1022 wide and 568 − 25 = 543 high; with no
    // margins it is the whole screen.
    EXPECT_EQ(WindowPlacement::room(title, smallScreen), (WindowPlacement::Room{1022, 543}));
    EXPECT_EQ(WindowPlacement::room({}, screen), (WindowPlacement::Room{1280, 800}));
}

// header() takes whether the takes page shows, then whether the layout is advanced: with the page
// shown only TAKES is selected, and its second key offers the way back.
TEST(ModeKeys, SelectTheLayoutOnlyWhileTheTakesPageIsNotShown) {
    // Joining the selected titles with commas makes two selected keys read as "A,B", so each
    // expectation also proves that exactly one key is selected.
    auto selected = [](const std::vector<ModeKeyFace>& keys) {
        QStringList titles;
        for (const auto& key : keys)
            if (key.selected)
                titles << key.title;
        return titles.join(',');
    };
    EXPECT_EQ(selected(ModeKeys::header(false, false)), "SIMPLE");
    EXPECT_EQ(selected(ModeKeys::header(false, true)), "ADVANCED");
    EXPECT_EQ(selected(ModeKeys::header(true, true)), "TAKES");
    EXPECT_EQ(ModeKeys::header(true, false)[1].help, "Back to the deck");
    EXPECT_EQ(selected(ModeKeys::inspector(false)), "DECK");
    EXPECT_EQ(selected(ModeKeys::inspector(true)), "SETTINGS");
}

// Numbers count from the oldest take at the list's end: the oldest is 1, the newest is the list's
// size, and nothing playing, a take missing from the list, or an empty list gives the next number
// (4, 4 and 1).
TEST(TakeNumber, CountsFromTheOldestAndGivesTheNextWhenNothingPlays) {
    std::vector<Take> takes(3);
    takes[0].url = "/takes/c.caf"; // newest first
    takes[1].url = "/takes/b.caf";
    takes[2].url = "/takes/a.caf";
    Take gone;
    gone.url = "/takes/gone.caf";
    EXPECT_EQ(takeNumber(takes, std::nullopt), 4);
    EXPECT_EQ(takeNumber(takes, takes[0]), 3);
    EXPECT_EQ(takeNumber(takes, takes[2]), 1);
    EXPECT_EQ(takeNumber(takes, gone), 4);
    EXPECT_EQ(takeNumber({}, std::nullopt), 1);
}

// The host is matched letter for letter after any path or query is set aside; percent escapes stay
// as written, and only the scheme ignores letter case.
TEST(LinkIntake, OpensTheGuideOnlyForTheHostAsWritten) {
    EXPECT_TRUE(LinkIntake::opensGuide("tolvane://guide"));
    EXPECT_TRUE(LinkIntake::opensGuide("tolvane://guide/rig?x=1"));
    EXPECT_FALSE(LinkIntake::opensGuide("tolvane://gu%69de")) << "escapes are not decoded";
    EXPECT_FALSE(LinkIntake::opensGuide("tolvane://GUIDE"));
    EXPECT_FALSE(LinkIntake::opensGuide("tolvane://record"));
    EXPECT_FALSE(LinkIntake::opensGuide("tolvane:guide")) << "no host";
    EXPECT_FALSE(LinkIntake::opensGuide("not a link"));
    EXPECT_FALSE(LinkIntake::opensGuide("http://guide")) << "another scheme";
    EXPECT_FALSE(LinkIntake::opensGuide("//guide"));
    EXPECT_TRUE(LinkIntake::opensGuide("TOLVANE://guide")) << "a scheme in any letter case";
}

/** A model with a two-input interface found and chosen, its findings built at `peakDB`. */
struct ChosenSource {
    test::ModelRig rig;
    std::shared_ptr<AppModel> model;

    // The device is arranged before make() so the model starts with it, then it is listed, chosen
    // and preflighted at the same peakDB.
    explicit ChosenSource(float peakDB = -9.f) {
        test::arrangeDevice(rig, test::inputDevice("usb-1", "DJM-450"));
        model = rig.make();
        model->setSources({test::detected(SourceRef::device("usb-1"), "DJM-450", peakDB)});
        model->selectSource(SourceRef::device("usb-1"), false);
        model->runPreflight(peakDB);
    }
};

// A take on the deck gives playback even with a source chosen; with no source the press opens the
// guide unless detection runs; stopping asks first only while a take is running and confirmStop is
// set.
TEST(TakePress, WorksPlaybackThenTheGuideThenTheQuestionThenTheTake) {
    test::ModelRig bare;
    auto nothing = bare.make();
    EXPECT_EQ(takePress(*nothing), TakePress::openGuide) << "no source";
    nothing->setDetecting(true);
    EXPECT_EQ(takePress(*nothing), TakePress::toggleTake) << "listening: Record waits for the detection";

    ChosenSource chosen;
    AppModel& model = *chosen.model;
    EXPECT_EQ(takePress(model), TakePress::toggleTake);
    model.setRecorder(test::runningTake("usb-1", "DJM-450"));
    model.setConfirmStop(false);
    EXPECT_EQ(takePress(model), TakePress::toggleTake);
    model.setConfirmStop(true);
    EXPECT_EQ(takePress(model), TakePress::confirmStop);
    model.setRecorder(std::nullopt);
    EXPECT_EQ(takePress(model), TakePress::toggleTake) << "nothing to confirm without a take";

    Take take;
    take.url = "/takes/mix.caf";
    model.setPlaying(take);
    EXPECT_EQ(takePress(model), TakePress::playback);
}

// Without a source the text is fixed and grey, even while listening; once a source is chosen the
// model's status line is shown, and its colour follows the finding's severity.
TEST(StatusText, PointsToSetupWithoutASourceElseColoursTheStatusLine) {
    test::ModelRig bare;
    auto nothing = bare.make();
    EXPECT_EQ(StatusText::of(*nothing), (StatusText{"Nothing connected yet. Press SETUP.", Palette::grey()}));
    nothing->setDetecting(true);
    EXPECT_EQ(StatusText::of(*nothing).colour, Palette::grey()) << "listening, nothing chosen yet";

    ChosenSource ready(-9.f);
    EXPECT_EQ(StatusText::of(*ready.model).text.toStdString(), ready.model->statusLine().text);
    EXPECT_EQ(StatusText::of(*ready.model).colour, Palette::grey());
    ChosenSource hot(-1.f);
    // A peak of -1 dB must yield a warning first, so the amber expectation tests the colour and
    // not a preflight that stayed quiet.
    ASSERT_EQ(hot.model->statusLine().severity, PreflightFinding::Severity::warning);
    EXPECT_EQ(StatusText::of(*hot.model).colour, Palette::amber());
}

} // namespace
} // namespace tolvane
