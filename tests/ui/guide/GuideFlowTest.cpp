/*
 * Drives GuideFlow, with a ManualExecutor as its clock, through picking a rig, plugging its cables
 * one by one, playing, and setting the level. Handed snapshots record at each step what the flow
 * hands out: stage, cable index, current cable, scene progress, next stop name and whether a plug
 * stop exists. The tests also cover how the constructor settles stage and rig ids it is given,
 * pages and header marks, the scene signal computed from levels, when scene time restarts, and
 * finishGuide against skipSetup on a model.
 */
#include "ui/guide/GuideFlow.h"

#include "fixtures/model/ModelRig.h"
#include "setup/SetupGuide.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Dereferences without a check, so only ids known to SetupGuide may be passed.
const Rig& rigNamed(const char* id) {
    return *SetupGuide::findRig(id);
}

/** What the guide hands the scene and the plug panel at one moment. */
struct Handed {
    GuideStage stage;
    std::int64_t cable;
    std::optional<std::int64_t> current;
    std::int64_t done;
    std::string next;
    bool hasStop;
};

Handed handedOf(const GuideFlow& flow) {
    return {flow.stage(),     flow.cable(),        flow.currentCable(),
            flow.sceneDone(), flow.nextStopName(), flow.plugStop() != nullptr};
}

void expectHanded(const GuideFlow& flow, const Handed& expected, const std::string& where) {
    const Handed got = handedOf(flow);
    EXPECT_EQ(got.stage, expected.stage) << where;
    EXPECT_EQ(got.cable, expected.cable) << where;
    EXPECT_EQ(got.current, expected.current) << where;
    EXPECT_EQ(got.done, expected.done) << where;
    EXPECT_EQ(got.next, expected.next) << where;
    EXPECT_EQ(got.hasStop, expected.hasStop) << where;
}

TEST(GuideFlow, OpensOnTheStageAndRigItIsGiven) {
    ManualExecutor clock;
    const struct {
        const char* what;
        std::optional<std::string> rigID;
        int stage;
        GuideStage expectedStage;
        bool hasRig;
    } cases[] = {
        {"no rig opens on the picker whatever the stage", std::nullopt, 2, GuideStage::pick, false},
        {"a rig and the plug stage", "controller-tablet", 1, GuideStage::plug, true},
        {"a rig and stage 0 chooses the rig but shows the picker", "controller-tablet", 0, GuideStage::pick,
         true},
        {"a stage out of range opens on the picker", "controller-tablet", 7, GuideStage::pick, true},
        {"a negative stage opens on the picker", "club", -1, GuideStage::pick, true},
        {"an unknown rig keeps the stage but has no rig", "Club", 2, GuideStage::play, false},
    };
    for (const auto& c : cases) {
        // A stage number outside 1 to 3 falls back to the picker. An unknown rig id keeps the
        // stage number but leaves no rig.
        const GuideFlow flow(clock, c.rigID, c.stage);
        EXPECT_EQ(flow.stage(), c.expectedStage) << c.what;
        EXPECT_EQ(flow.rig().has_value(), c.hasRig) << c.what;
        EXPECT_EQ(flow.cable(), 0) << c.what;
        EXPECT_FALSE(flow.page()) << c.what;
        EXPECT_EQ(flow.showsStagePanels(), c.hasRig && c.expectedStage != GuideStage::pick) << c.what;
        // A scene is given exactly when stage panels show, which needs both a rig and a stage past
        // the picker.
        EXPECT_EQ(flow.scene(true, {}).has_value(), flow.showsStagePanels()) << c.what;
        EXPECT_EQ(flow.canGoBack(), c.expectedStage != GuideStage::pick) << c.what;
    }
    const GuideFlow snapshot(clock, "controller-tablet", 1);
    // On cable 0 the current cable is reported as 1, and the scene has done 1 step.
    expectHanded(snapshot, {GuideStage::plug, 0, 1, 1, "USB audio interface", true}, "snapshot");
}

TEST(GuideFlow, WalksCableByCableAndBackWithTwoCables) {
    ManualExecutor clock;
    GuideFlow flow(clock);
    flow.goBack();
    EXPECT_EQ(flow.stage(), GuideStage::pick) << "Back does nothing on the picker";

    flow.pickRig(rigNamed("controller-tablet"));
    // A null step checks the state straight after pickRig. With two cables, while plugging, the
    // current cable is one more than the cable index. From play onward, and back on the picker,
    // the scene's done count reads 4.
    const std::vector<std::pair<void (GuideFlow::*)(), Handed>> steps{
        {nullptr, {GuideStage::plug, 0, 1, 1, "USB audio interface", true}},
        {&GuideFlow::advanceCable, {GuideStage::plug, 1, 2, 2, "This computer", true}},
        {&GuideFlow::advanceCable, {GuideStage::play, 1, std::nullopt, 4, "This computer", false}},
        {&GuideFlow::listenNext, {GuideStage::level, 1, std::nullopt, 4, "This computer", false}},
        {&GuideFlow::goBack, {GuideStage::play, 1, std::nullopt, 4, "This computer", false}},
        {&GuideFlow::goBack, {GuideStage::plug, 1, 2, 2, "This computer", true}},
        {&GuideFlow::goBack, {GuideStage::plug, 0, 1, 1, "USB audio interface", true}},
        {&GuideFlow::goBack, {GuideStage::pick, 0, std::nullopt, 4, "USB audio interface", false}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].first)
            (flow.*steps[i].first)();
        expectHanded(flow, steps[i].second, "step " + std::to_string(i));
    }
    EXPECT_EQ(flow.rig()->id, "controller-tablet") << "Back to the picker keeps the rig";
    EXPECT_EQ(flow.plugStop(), nullptr);
}

TEST(GuideFlow, RigWithoutCablesGoesStraightOnAndBack) {
    ManualExecutor clock;
    GuideFlow flow(clock);
    flow.pickRig(rigNamed("app-only"));
    // With no cables there is no current cable, next stop name or plug stop, and advancing goes
    // straight to play.
    expectHanded(flow, {GuideStage::plug, 0, std::nullopt, 1, "", false}, "plug");
    flow.advanceCable();
    expectHanded(flow, {GuideStage::play, 0, std::nullopt, 1, "", false}, "play");
    flow.goBack();
    expectHanded(flow, {GuideStage::plug, 0, std::nullopt, 1, "", false}, "back to plug");
    flow.goBack();
    EXPECT_EQ(flow.stage(), GuideStage::pick);

    // An unknown id leaves no rig, so advancing neither moves the stage nor counts progress.
    GuideFlow without(clock, "none", 1);
    without.advanceCable();
    EXPECT_EQ(without.stage(), GuideStage::plug) << "no rig, no move";
    EXPECT_EQ(without.sceneDone(), 0);
}

TEST(GuideFlow, PagesAndHeader) {
    ManualExecutor clock;
    GuideFlow flow(clock, "club", 2);
    flow.openPage(0);
    EXPECT_EQ(flow.page(), GuidePage::basics);
    // Page numbers map onto GuidePage values; 0 is basics and 5 is permissions.
    flow.openPage(5);
    EXPECT_EQ(flow.page(), GuidePage::permissions);
    flow.closePage();
    EXPECT_FALSE(flow.page());
    EXPECT_EQ(flow.stage(), GuideStage::play) << "a page closes back to its stage";
    EXPECT_EQ(guidePageOf("basics"), GuidePage::basics);
    // Page names are matched case-sensitively.
    EXPECT_EQ(guidePageOf("Basics"), std::nullopt);
    EXPECT_EQ(rawValue(GuidePage::permissions), "permissions");

    const auto marks = flow.stageMarks();
    // At the play stage, pick, plug and play are reached, and only play has its second flag set.
    const std::array<StageMarkState, 4> expected{{{GuideStage::pick, true, false},
                                                  {GuideStage::plug, true, false},
                                                  {GuideStage::play, true, true},
                                                  {GuideStage::level, false, false}}};
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(GuideFlow::closeTitle(false), "Skip setup");
    EXPECT_EQ(GuideFlow::closeTitle(true), "Close");
}

TEST(GuideFlow, SceneSignalGrowsWithTheSquareOfTheLevel) {
    const struct {
        GuideStage stage;
        bool selected;
        float left, right;
        double signal;
    } cases[] = {
        {GuideStage::plug, true, 0, 0, 0},        {GuideStage::play, false, 0, 0, 0},
        {GuideStage::play, true, -60, -60, 0},    {GuideStage::play, true, -70, -80, 0},
        {GuideStage::level, true, 0, -60, 1},     {GuideStage::level, true, -60, 6, 1},
        {GuideStage::play, true, -30, -45, 0.25},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GuideFlow::sceneSignal(c.stage, c.selected, {c.left, c.right, -60, -60}), c.signal)
            << int(c.stage) << " " << c.left << " " << c.right;
}

TEST(GuideFlow, SceneTimeCountsFromEachStageOrCableNotFromEachEvaluation) {
    ManualExecutor clock;
    // The clock starts at 1, so a start time of 1 shows the flow reads the clock when it is built.
    clock.advance(1);
    GuideFlow flow(clock);
    EXPECT_EQ(flow.sceneStart(), 1);
    clock.advance(2);
    flow.pickRig(rigNamed("producer"));
    EXPECT_EQ(flow.sceneStart(), 3);
    clock.advance(1.3);
    flow.advanceCable();
    EXPECT_DOUBLE_EQ(flow.sceneStart(), 4.3) << "the next cable's plug starts from the near end";
    clock.advance(0.5);
    flow.goBack();
    EXPECT_EQ(flow.cable(), 0);
    EXPECT_DOUBLE_EQ(flow.sceneStart(), 4.8) << "and so does the cable before";
    flow.advanceCable();
    clock.advance(0.2);
    // Advancing past the last cable at time 5 starts the play scene at 5.
    flow.advanceCable();
    EXPECT_EQ(flow.stage(), GuideStage::play);
    EXPECT_DOUBLE_EQ(flow.sceneStart(), 5);
    clock.advance(1);
    flow.listenNext();
    EXPECT_DOUBLE_EQ(flow.sceneStart(), 6);
    clock.advance(0.5);
    // The listen stage calls next again on each level change until the guide has left it.
    flow.listenNext();
    EXPECT_DOUBLE_EQ(flow.sceneStart(), 6);
    EXPECT_EQ(flow.stage(), GuideStage::level);
}

TEST(GuideFlow, FinishingRemembersTheSourceThenSkippingDoesNot) {
    for (const bool finish : {true, false}) {
        test::ModelRig rig;
        const auto model = rig.make();
        model->setSelected(SourceRef::device("usb"));
        const SourceMemory before = model->memory();
        bool dismissed = false;
        // The check inside the callback runs when it is called, showing setup is marked done
        // first.
        const auto dismiss = [&] {
            dismissed = true;
            EXPECT_TRUE(model->didSetup()) << "setup is marked done before the window goes";
        };
        if (finish)
            finishGuide(*model, dismiss);
        else
            skipSetup(*model, dismiss);
        EXPECT_TRUE(dismissed);
        EXPECT_TRUE(model->didSetup());
        EXPECT_EQ(model->selectionIsManual(), finish);
        // Only finishing changes the remembered sources and makes the selection manual.
        EXPECT_EQ(model->memory() != before, finish);
    }

    test::ModelRig rig;
    const auto model = rig.make();
    const SourceMemory before = model->memory();
    // With no selected source and no callback, finishing still marks setup done and leaves the
    // memory unchanged.
    finishGuide(*model, nullptr);
    EXPECT_TRUE(model->didSetup()) << "finishing without a source still marks setup done";
    EXPECT_EQ(model->memory(), before);
}

} // namespace
} // namespace tolvane
