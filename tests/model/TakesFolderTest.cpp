/*
 * Exercises how AppModel handles the takes folder, using a ModelRig whose fakes record each call.
 * The fakes record saved folders, listings, released access, background jobs, desktop actions and
 * folder panels, and each test checks those records after driving the model. Background overview
 * loads only reach the model after the rig's background queue runs and then its executor drains,
 * so tests that read results do both in that order. Sample mode is checked to store, list and load
 * nothing.
 */
#include "model/AppModel.h"

#include "fixtures/model/ModelRig.h"
#include "recorder/TolvanePaths.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Field = AppModel::Field;
using Resolved = TakesFolderSetting::Resolved;

// A folder outside the default takes folder, so assigning it is always stored.
const std::filesystem::path gig = "/media/dj/Gig/Tolvane";

// Only the url and the creation time vary, as minutes after the zero SystemTime, so ordering tests
// rest on the minute alone; the other fields are fixed.
Take takeAt(const std::filesystem::path& url, int minute) {
    return Take{url, SystemTime{} + std::chrono::minutes(minute), 1000, 60, 48000, 2};
}

} // namespace

TEST(TakesFolder, TheDefaultFolderIsForgottenAndAnyOtherStoredOnEveryAssignment) {
    ModelRig rig;
    const auto model = rig.make();
    int listed = 0;
    // The observer counts how many assignments change the folder as observers see it.
    const auto observer = model->observe(Field::takesFolder, [&] { ++listed; });
    struct Case {
        std::filesystem::path assigned;
        std::optional<std::filesystem::path> stored;
    };
    // A stored value of nullopt means the default is forgotten rather than saved; the trailing
    // slash and the "." spelling both name the default folder and must resolve to it.
    const Case cases[] = {
        {gig, gig},
        {gig, gig},
        {TolvanePaths::takes().string() + "/", std::nullopt},
        {TolvanePaths::takes().parent_path() / "." / "Tolvane", std::nullopt},
        {"/home/dj/Music/Tolvane Sets", "/home/dj/Music/Tolvane Sets"},
    };
    for (const auto& c : cases) {
        // Taken before each assignment so the check below proves exactly one new listing per call.
        const int listings = rig.takes->listings;
        model->setTakesFolder(c.assigned);
        EXPECT_EQ(rig.takes->savedTakesFolders.back(), c.stored) << c.assigned;
        EXPECT_EQ(rig.takes->listings, listings + 1) << "listed again, also for the same folder";
    }
    EXPECT_EQ(rig.takes->savedTakesFolders.size(), std::size(cases));
    // Five assignments give four notifications: the one that stays silent is the repeat of gig.
    EXPECT_EQ(listed, 4) << "the same folder twice tells no observer";
}

TEST(TakesFolder, TheAccessOpenedAtStartUpIsGivenUpOnceForAnotherFolder) {
    // Runs once with access opened at start-up and once without, since only opened access has
    // anything to release.
    for (const bool accessing : {true, false}) {
        ModelRig rig;
        rig.takes->storedTakesFolder = Resolved{gig, accessing};
        const auto model = rig.make();
        EXPECT_EQ(model->takesFolder(), gig);
        model->setTakesFolder(gig);
        // Reassigning the folder that is already current must not release its access.
        EXPECT_TRUE(rig.takes->released.empty()) << "the same folder keeps its access";
        model->setTakesFolder("/home/dj/Music/Sets");
        model->setTakesFolder(gig);
        model->setTakesFolder("/home/dj/Music/Sets");
        // After gig, Sets, gig, Sets the access is released only at the first switch away; coming
        // back to gig does not reopen it, so the second switch has nothing to release.
        const std::vector<Resolved> released =
            accessing ? std::vector<Resolved>{Resolved{gig, true}} : std::vector<Resolved>{};
        EXPECT_EQ(rig.takes->released, released) << "released once, and never opened again";
    }
}

TEST(TakesFolder, OverviewsLoadInTheBackgroundOnceEachAndAFailureMayBeAskedAgain) {
    ModelRig rig;
    rig.traceOn();
    const auto model = rig.make();
    const Take readable = takeAt("/m/readable.caf", 1);
    const Take broken = takeAt("/m/broken.caf", 2);
    // Only readable gets an overview in the fake, so loading broken fails.
    const TakeOverview overview{{0.5f, 1.0f}, {1}, 3};
    rig.takes->overviews[readable.url] = overview;

    model->loadOverview(readable);
    model->loadOverview(readable);
    model->loadOverview(broken);
    // Two loads of readable share one job, giving two pending jobs, not three.
    EXPECT_EQ(rig.background->pending(), 2u);
    EXPECT_EQ(model->readingOverviews(), (std::set<std::filesystem::path>{readable.url, broken.url}));
    rig.background->runAll();
    // Results come back through the executor, so the model's state only changes after this drain.
    rig.executor.drain();
    EXPECT_TRUE(model->readingOverviews().empty());
    EXPECT_EQ(model->overviews(), (std::map<std::filesystem::path, TakeOverview>{{readable.url, overview}}));
    ASSERT_EQ(rig.traceSink->lines.size(), 1u);
    // The failure is reported as one trace line, which is why tracing was switched on before the
    // model was made.
    EXPECT_TRUE(rig.traceSink->lines.front().ends_with(" overview: cannot read broken\n"));

    model->loadOverview(readable);
    EXPECT_EQ(rig.background->pending(), 0u) << "loaded once";
    model->loadOverview(broken);
    EXPECT_EQ(rig.background->pending(), 1u) << "tried again";
    // The retry of broken is still pending, so only the first two loads have run.
    EXPECT_EQ(rig.takes->overviewLoads, 2);
}

TEST(TakesFolder, TheNewestTakeIsTheLatestCreatedAndTheFirstListedOfATie) {
    ModelRig rig;
    const auto model = rig.make();
    // With no takes there is no newest take.
    EXPECT_EQ(model->newestTake(), std::nullopt);
    model->setTakes(
        {takeAt("/m/a.caf", 1), takeAt("/m/b.caf", 3), takeAt("/m/c.caf", 3), takeAt("/m/d.caf", 2)});
    // b and c tie at minute 3; b wins because it is listed first, and d at minute 2 is older.
    EXPECT_EQ(model->newestTake()->url, "/m/b.caf");
}

TEST(TakesFolder, TheFileManagerShowsTheNewestTakeOrTheFolderMadeForIt) {
    ModelRig rig;
    const auto model = rig.make();
    const auto folder = TolvanePaths::takes() / "Sets";
    model->setTakesFolder(folder);
    // With no takes listed, the folder is created and opened, not revealed.
    model->showTakesFolder();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(rig.desktop->openedFolders, std::vector<std::filesystem::path>{folder});

    model->setTakes({takeAt(folder / "old.caf", 1), takeAt(folder / "new.caf", 2)});
    model->showTakesFolder();
    // new.caf, at minute 2, is revealed instead of the folder, and no second folder is opened.
    EXPECT_EQ(rig.desktop->revealed, (std::vector<std::vector<std::filesystem::path>>{{folder / "new.caf"}}));
    EXPECT_EQ(rig.desktop->openedFolders.size(), 1u);
}

TEST(TakesFolder, TrashingATakeListsAgainOrSaysWhyItStays) {
    ModelRig rig;
    const auto take = takeAt(TolvanePaths::takes() / "mix.caf", 1);
    rig.takes->folders[TolvanePaths::takes()] = {take};
    const auto model = rig.make();
    model->reloadTakes();
    ASSERT_EQ(model->takes().size(), 1u);

    rig.desktop->trashFailure = "mix.caf could not be moved to the trash: Permission denied.";
    // A failed trash keeps the take and appends a sentence to the sink's reason.
    model->trashTake(take.url);
    EXPECT_EQ(model->errorMessage(),
              "mix.caf could not be moved to the trash: Permission denied. The take is "
              "still in your takes folder.");
    EXPECT_EQ(model->takes().size(), 1u);

    rig.desktop->trashFailure.reset();
    rig.takes->folders[TolvanePaths::takes()].clear(); // as the trash leaves the folder
    const int listings = rig.takes->listings;
    model->trashTake(take.url);
    EXPECT_EQ(rig.desktop->trashed, std::vector<std::filesystem::path>{take.url});
    // A successful trash lists the folder again, and the list is empty because the fake folder was
    // emptied.
    EXPECT_EQ(rig.takes->listings, listings + 1);
    EXPECT_TRUE(model->takes().empty());
}

TEST(TakesFolder, SampleModeStoresListsAndLoadsNothing) {
    ModelRig rig;
    rig.takes->folders[gig] = {takeAt(gig / "mix.caf", 1)};
    rig.takes->overviews[gig / "mix.caf"] = {};
    const auto model = rig.make();
    model->setIsSample(true);
    // In sample mode the takes are set directly, and later calls must leave them untouched.
    model->setTakes({takeAt("/tmp/sample.caf", 1)});
    model->setTakesFolder(gig);
    model->reloadTakes();
    model->loadOverview(takeAt(gig / "mix.caf", 1));
    EXPECT_TRUE(rig.takes->savedTakesFolders.empty());
    EXPECT_EQ(rig.takes->listings, 0);
    EXPECT_EQ(rig.background->pending(), 0u);
    EXPECT_EQ(model->takes().front().url, "/tmp/sample.caf");
}

TEST(TakesFolder, ChoosingAFolderStartsInTheCurrentOneAndACancelKeepsIt) {
    ModelRig rig;
    const auto model = rig.make();
    model->setTakesFolder(gig);
    // First the panel is cancelled, then gig/Sets is chosen, so the panel count is 1 and then 2.
    for (const auto& answer : {std::optional<std::filesystem::path>(), std::optional(gig / "Sets")}) {
        model->chooseTakesFolder();
        ASSERT_EQ(rig.prompts->folderPanels.size(), answer ? 2u : 1u);
        // Both panels start at gig, because the cancel left the folder unchanged.
        EXPECT_EQ(rig.prompts->folderPanels.back().directory, gig);
        rig.prompts->answerFolder(answer);
        EXPECT_EQ(model->takesFolder(), answer.value_or(gig));
    }
    EXPECT_EQ(rig.takes->savedTakesFolders.back(), std::optional(gig / "Sets"));
}
