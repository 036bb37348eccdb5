#include "model/AppModel.h"

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr const char* lastCheckKey = "lastUpdateCheck";

UpdateFeed feed(std::string version, std::string notes = "", std::string minimumSystem = "5.10") {
    UpdateFeed result;
    result.version = *ReleaseVersion::parse(version);
    result.minimumSystemVersion = *ReleaseVersion::parse(minimumSystem);
    result.url = "https://downloads.tolvane.app/Tolvane-" + version + ".AppImage";
    result.notes = std::move(notes);
    return result;
}

UpdateCheck available(std::string notes = "") {
    return {UpdateCheck::Available{feed("1.2.0", std::move(notes))}};
}

SystemTime secondsAgo(const ModelRig& rig, double seconds) {
    return rig.executor.now() -
           std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(seconds));
}

std::optional<SystemTime> lastCheck(const ModelRig& rig) {
    return rig.preferences->date(lastCheckKey);
}

/** Runs the due test and lets any check it started finish with the fake's result. */
bool dueTestStartsACheck(ModelRig& rig, AppModel& model) {
    model.checkForUpdatesIfDue();
    rig.executor.drain();
    const bool started = rig.background->pending() > 0;
    rig.background->runAll();
    rig.executor.drain();
    return started;
}

} // namespace

TEST(UpdateChecks, TheQuietCheckIsDueOnlyWhenAllowedIdleAndADayOld) {
    struct Case {
        const char* what;
        std::optional<double> lastAgo; ///< seconds; none: never checked
        bool checksForUpdates = true;
        bool takeRuns = false;
        bool userCheckRuns = false;
        bool due;
    };
    const Case cases[] = {
        {"never checked", std::nullopt, true, false, false, true},
        {"exactly a day ago", 86400, true, false, false, true},
        {"a second short of a day", 86399, true, false, false, false},
        {"a date in the future", -3600, true, false, false, false},
        {"switched off", std::nullopt, false, false, false, false},
        {"while a take records", std::nullopt, true, true, false, false},
        {"while the user's check runs", std::nullopt, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        if (c.lastAgo)
            rig.preferences->set(lastCheckKey, secondsAgo(rig, *c.lastAgo));
        const auto model = rig.make();
        model->setChecksForUpdates(c.checksForUpdates);
        if (c.takeRuns)
            model->setRecorder(runningTake("usb", "USB Interface"));
        if (c.userCheckRuns)
            model->checkForUpdates();
        const auto checksBefore = rig.background->pending();
        model->checkForUpdatesIfDue();
        rig.executor.drain();
        EXPECT_EQ(rig.background->pending() - checksBefore, c.due ? 1u : 0u);
    }
}

TEST(UpdateChecks, AStoredValueThatIsNoDateCountsAsNeverChecked) {
    ModelRig rig;
    rig.preferences->set(lastCheckKey, "yesterday");
    const auto model = rig.make();
    EXPECT_TRUE(dueTestStartsACheck(rig, *model));
}

TEST(UpdateChecks, TheFirstDueTestComesAfterThirtySecondsThenEveryHour) {
    ModelRig rig;
    rig.preferences->set(lastCheckKey, secondsAgo(rig, 23 * 3600));
    const auto model = rig.make();
    model->startUpdateChecks();
    EXPECT_TRUE(model->updateTimer().scheduled());

    rig.executor.advance(30);
    EXPECT_EQ(rig.background->pending(), 0u) << "23 hours old at start-up: not due yet";

    rig.executor.advance(3600 - 30 - 1);
    EXPECT_EQ(rig.background->pending(), 0u);
    rig.executor.advance(1);
    EXPECT_EQ(rig.background->pending(), 1u) << "the hourly test, a day after the last check";
    rig.background->runAll();
    rig.executor.drain();
    EXPECT_EQ(lastCheck(rig), rig.executor.now());

    rig.executor.advance(3600);
    EXPECT_EQ(rig.background->pending(), 0u) << "checked an hour ago";
}

TEST(UpdateChecks, WithoutAnEarlierCheckTheFirstRunsThirtySecondsAfterStartUp) {
    ModelRig rig;
    const auto model = rig.make();
    model->startUpdateChecks();
    rig.executor.advance(29);
    EXPECT_EQ(rig.background->pending(), 0u);
    rig.executor.advance(1);
    EXPECT_EQ(rig.background->pending(), 1u);
}

TEST(UpdateChecks, TheStartUpTestHoldsTheModelAndTheHourlyTimerDoesNot) {
    ModelRig rig;
    rig.preferences->set(lastCheckKey, rig.executor.now());
    auto model = rig.make();
    model->startUpdateChecks();
    const std::weak_ptr<AppModel> weak = model;
    model.reset();
    EXPECT_FALSE(weak.expired()) << "the start-up test holds it for its 30 s";
    rig.executor.advance(30);
    EXPECT_TRUE(weak.expired());
    rig.executor.advance(3600); // the timer went with the model
    EXPECT_EQ(rig.background->pending(), 0u);
}

TEST(UpdateChecks, ASampleModelSchedulesNothing) {
    ModelRig rig;
    const auto model = rig.make();
    model->setIsSample(true);
    model->startUpdateChecks();
    EXPECT_FALSE(model->updateTimer().scheduled());
    rig.executor.advance(2 * 86400);
    EXPECT_EQ(rig.background->pending(), 0u);
    EXPECT_EQ(rig.updates->checks.size(), 0u);
}

TEST(UpdateChecks, AQuietCheckThatFailsLeavesTheDateAndTriesAgainAnHourLater) {
    const UpdateCheck failures[] = {
        {UpdateCheck::Failed{"the update server could not be reached"}},
        {UpdateCheck::Rejected{UpdateFeed::Problem::badSignature()}},
    };
    for (const auto& failure : failures) {
        ModelRig rig;
        const auto before = secondsAgo(rig, 2 * 86400);
        rig.preferences->set(lastCheckKey, before);
        rig.updates->result = failure;
        const auto model = rig.make();
        model->startUpdateChecks();
        rig.executor.advance(30);
        rig.background->runAll();
        rig.executor.drain();
        EXPECT_EQ(lastCheck(rig), before);
        EXPECT_TRUE(rig.prompts->alerts.empty());

        rig.executor.advance(3600 - 30);
        EXPECT_EQ(rig.background->pending(), 1u);
    }
}

TEST(UpdateChecks, ARejectedFeedIsTracedByItsProblem) {
    ModelRig rig;
    rig.traceOn();
    rig.updates->result = {UpdateCheck::Rejected{UpdateFeed::Problem::untrustedHost("evil.example")}};
    const auto model = rig.make();
    EXPECT_TRUE(dueTestStartsACheck(rig, *model));
    model->checkForUpdates();
    rig.background->runAll();
    rig.executor.drain();
    const std::string line = "update feed ignored: untrustedHost(\"evil.example\")";
    EXPECT_EQ(rig.traceSink->systemLogEntries, (std::vector<std::string>{line, line}));
    ASSERT_EQ(rig.prompts->alerts.size(), 1u) << "only the user's check shows it";
    EXPECT_EQ(rig.prompts->alerts[0].informative, "Try again later.");
}

TEST(UpdateChecks, AQuietCheckShowsOnlyAReleaseAndNotDuringATake) {
    struct Case {
        const char* what;
        UpdateCheck result;
        bool takeStartsMeanwhile;
        bool alert;
    };
    const Case cases[] = {
        {"up to date", {UpdateCheck::UpToDate{}}, false, false},
        {"needs a newer system", {UpdateCheck::NeedsNewerSystem{feed("2.0")}}, false, false},
        {"a release", available(), false, true},
        {"a release found while a take records", available(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        rig.updates->result = c.result;
        const auto model = rig.make();
        model->checkForUpdatesIfDue();
        rig.executor.drain();
        if (c.takeStartsMeanwhile)
            model->setRecorder(runningTake("usb", "USB Interface"));
        rig.background->runAll();
        rig.executor.drain();
        EXPECT_EQ(lastCheck(rig), rig.executor.now()) << "every answer that is no failure counts";
        EXPECT_EQ(rig.prompts->alerts.size(), c.alert ? 1u : 0u);
        EXPECT_FALSE(model->checkingForUpdates()) << "the quiet check sets no flag";
    }
}

TEST(UpdateChecks, TheUserCheckRunsOnceAtATimeAlwaysWritesTheDateAndAlwaysAnswers) {
    ModelRig rig;
    const auto before = secondsAgo(rig, 60);
    rig.preferences->set(lastCheckKey, before);
    rig.updates->result = {UpdateCheck::Failed{"the update server could not be reached"}};
    const auto model = rig.make();
    model->setChecksForUpdates(false);
    model->setRecorder(runningTake("usb", "USB Interface"));

    model->checkForUpdates();
    model->checkForUpdates();
    EXPECT_TRUE(model->checkingForUpdates());
    EXPECT_EQ(rig.background->pending(), 1u);
    rig.executor.advance(5);
    rig.background->runAll();
    rig.executor.drain();

    EXPECT_FALSE(model->checkingForUpdates());
    EXPECT_EQ(lastCheck(rig), rig.executor.now()) << "a failure counts for the user's check";
    ASSERT_EQ(rig.prompts->alerts.size(), 1u);
    EXPECT_EQ(rig.prompts->alerts[0].informative, "The update server could not be reached. Try again later.");
    EXPECT_EQ(rig.updates->checks, (std::vector<std::pair<std::string, std::string>>{{"1.0", "1"}}));
}

TEST(UpdateChecks, EachResultHasItsAlert) {
    struct Case {
        const char* what;
        UpdateCheck result;
        const char* message;
        const char* informative;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"a release with notes",
         available("  Faster exports.\n\n"),
         "Tolvane 1.2.0 is available",
         "Faster exports.\n\nYou have 1.0. Download saves the new AppImage through your browser. Move it to "
         "~/Applications, replacing the old copy, when no take is recording.",
         {"Download", "Later"}},
        {"a release with blank notes",
         available(" \n\t "),
         "Tolvane 1.2.0 is available",
         "You have 1.0. Download saves the new AppImage through your browser. Move it to "
         "~/Applications, replacing the old copy, when no take is recording.",
         {"Download", "Later"}},
        {"a newer system needed",
         {UpdateCheck::NeedsNewerSystem{feed("2.0", "", "6.1")}},
         "Tolvane 2.0 needs Linux 6.1",
         "This computer can keep using Tolvane 1.0.",
         {"OK"}},
        {"failed",
         {UpdateCheck::Failed{"the feed answered 503"}},
         "Tolvane could not check for updates",
         "The feed answered 503. Try again later.",
         {"OK"}},
        {"rejected",
         {UpdateCheck::Rejected{UpdateFeed::Problem::tooLarge()}},
         "Tolvane could not check for updates",
         "Try again later.",
         {"OK"}},
        {"up to date",
         {UpdateCheck::UpToDate{}},
         "Tolvane is up to date",
         "You have the newest version, 1.0.",
         {"OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        const auto model = rig.make();
        model->presentUpdateResult(c.result, true);
        ASSERT_EQ(rig.prompts->alerts.size(), 1u);
        const auto& alert = rig.prompts->alerts[0];
        EXPECT_EQ(alert.message, c.message);
        EXPECT_EQ(alert.informative, c.informative);
        EXPECT_EQ(alert.buttons, c.buttons);
        EXPECT_FALSE(alert.textField);
    }
}

TEST(UpdateChecks, DownloadOpensTheReleaseAndLaterOpensNothing) {
    ModelRig rig;
    const auto model = rig.make();
    model->presentUpdateResult(available(), false);
    model->presentUpdateResult(available(), false);
    rig.prompts->answerAlert({1, ""});
    EXPECT_TRUE(rig.desktop->openedURLs.empty());
    rig.prompts->answerAlert({0, ""});
    EXPECT_EQ(rig.desktop->openedURLs,
              std::vector<std::string>{"https://downloads.tolvane.app/Tolvane-1.2.0.AppImage"});
}
