/*
 * Tests the read-only queries of AppModel and the clockText formatter. Each test builds a model
 * through ModelRig, sets state with the model's setters, then checks one derived answer. The
 * answers cover the displayed source name, the selected source, whether the takes folder is the
 * default, the deck's level history and Mixcloud page lookup. The forgetSourceChoices tests also
 * check that memory is saved, that observers are notified, and that detection is posted to the
 * rig's executor instead of running inside the call.
 */
#include "model/AppModel.h"
#include "model/ClockText.h"

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;
using namespace tolvane::test;

// Shows the order of precedence that sourceName follows, as these cases prove it: a listed source
// matching the selection comes first, then a running take's name, then a present device's name.
// After those, nothing selected gives "No source", and anything else gives the last known name.
TEST(AppModelQueries, SourceNameTakesTheFirstRuleThatApplies) {
    struct Case {
        const char* what;
        std::optional<SourceRef> selected;
        bool listed;
        bool recording;
        bool devicePresent;
        std::string expected;
    };
    // The device case needs both the selection and a device that is present in the rig's audio
    // list. An application selection never falls through to a device name, so "an application not
    // listed" ends at "Earlier Name" even though the device is present.
    const Case cases[] = {
        {"nothing selected", std::nullopt, false, false, true, "No source"},
        {"listed wins over everything", SourceRef::device("usb"), true, true, true,
         "USB Audio Interface (detected)"},
        {"a take runs", SourceRef::device("usb"), false, true, true, "Mixxx (recorder)"},
        {"a present device", SourceRef::device("usb"), false, false, true, "USB Audio Interface (device)"},
        {"an absent device", SourceRef::device("usb"), false, false, false, "Earlier Name"},
        {"an application not listed", SourceRef::app("org.mixxx.Mixxx"), false, false, true, "Earlier Name"},
        {"a take with nothing selected", std::nullopt, false, true, true, "Mixxx (recorder)"},
    };
    // Each case gets a fresh rig and model, so state from one case cannot decide the result of
    // another.
    for (const auto& c : cases) {
        ModelRig rig;
        if (c.devicePresent)
            rig.audio->devices.push_back(inputDevice("usb", "USB Audio Interface (device)"));
        const auto model = rig.make();
        // The last known name is set in every case, so "No source" proves that an empty selection
        // is checked before this fallback.
        model->setLastKnownName("Earlier Name");
        model->setSelected(c.selected);
        if (c.listed)
            model->setSources({detected(SourceRef::app("other"), "Other"),
                               detected(SourceRef::device("usb"), "USB Audio Interface (detected)")});
        if (c.recording)
            model->setRecorder(runningTake("app:org.mixxx.Mixxx", "Mixxx (recorder)"));
        EXPECT_EQ(model->sourceName(), c.expected) << c.what;
    }
}

// Three listed sources share the identifier "usb". The lookup must tell them apart by kind and
// return the first device match, which is "first". It must also compare identifiers by case, so
// "USB" finds nothing.
TEST(AppModelQueries, SelectedSourceMatchesKindAndIdentifier) {
    ModelRig rig;
    const auto model = rig.make();
    model->setSources({detected(SourceRef::app("usb"), "an app called usb"),
                       detected(SourceRef::device("usb"), "first"),
                       detected(SourceRef::device("usb"), "second")});
    EXPECT_EQ(model->selectedSource(), nullptr);
    model->setSelected(SourceRef::device("usb"));
    ASSERT_NE(model->selectedSource(), nullptr);
    EXPECT_EQ(model->selectedSource()->observation.name, "first");
    model->setSelected(SourceRef::device("USB"));
    EXPECT_EQ(model->selectedSource(), nullptr);
}

// Each folder should count as the default only when it reduces to TolvanePaths::takes() after
// normalizing. A trailing slash, "." and ".." resolve back to the standard folder. A sibling, a
// subfolder or an unrelated path does not.
TEST(AppModelQueries, TakesFolderIsDefaultAfterStandardizing) {
    const auto standard = TolvanePaths::takes();
    const std::pair<std::filesystem::path, bool> cases[] = {
        {standard, true},
        {standard.string() + "/", true},
        {standard.parent_path() / "." / "Tolvane", true},
        {standard / ".." / "Tolvane", true},
        {standard.parent_path() / "Tolvane Takes", false},
        {standard / "Sets", false},
        {"/media/dj/Gig/Tolvane", false},
    };
    ModelRig rig;
    const auto model = rig.make();
    for (const auto& [folder, isDefault] : cases) {
        model->setTakesFolder(folder);
        EXPECT_EQ(model->takesFolderIsDefault(), isDefault) << folder;
    }
}

// The deck shows the live level history at first. Once a take is set as playing, it switches to
// the playback history, which is why the first value changes from -20 to -6.
TEST(AppModelQueries, DeckShowsThePlaybackHistoryWhileATakeIsOnTheDeck) {
    ModelRig rig;
    const auto model = rig.make();
    model->setHistory(std::vector<float>(600, -20.0f));
    model->setPlaybackHistory(std::vector<float>(600, -6.0f));
    EXPECT_EQ(model->deckHistory().front(), -20.0f);
    model->setPlaying(Take{"/m/mix.caf", SystemTime{}, 1, 1954, 48000, 2});
    EXPECT_EQ(model->deckHistory().front(), -6.0f);
}

// A page is looked up by the take's file name alone, so mix-1.caf maps to the same page in any
// folder. A different extension or a name with no entry gives nothing. Stored texts that are not
// an https address on the Mixcloud host (plain text, a file URL, http, or a look-alike host) also
// give nothing.
TEST(AppModelQueries, MixcloudPageOfATakeFile) {
    ModelRig rig;
    const auto model = rig.make();
    model->setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"},
                             {"mix-2.caf", "not a url"},
                             {"mix-4.caf", "file:///usr/bin/xterm"},
                             {"mix-5.caf", "http://www.mixcloud.com/kay/mix-5/"},
                             {"mix-6.caf", "https://www.mixcloud.com.example/kay/mix-6/"}});
    EXPECT_EQ(model->mixcloudPage("/home/dj/Music/Tolvane/mix-1.caf"), "https://www.mixcloud.com/kay/mix-1/");
    EXPECT_EQ(model->mixcloudPage("/elsewhere/mix-1.caf"), "https://www.mixcloud.com/kay/mix-1/");
    EXPECT_EQ(model->mixcloudPage("/home/dj/Music/Tolvane/mix-2.caf"), std::nullopt);
    EXPECT_EQ(model->mixcloudPage("/home/dj/Music/Tolvane/mix-3.caf"), std::nullopt);
    EXPECT_EQ(model->mixcloudPage("/home/dj/Music/Tolvane/mix-1.wav"), std::nullopt);
    for (const char* opensAProgram : {"mix-4.caf", "mix-5.caf", "mix-6.caf"})
        EXPECT_EQ(model->mixcloudPage(std::filesystem::path("/m") / opensAProgram), std::nullopt)
            << opensAProgram;
}

// Before the model is made, a memory file holds one remembered choice and one remembered rate.
// forgetSourceChoices must drop only the choice and keep the 44100 rate. It must notify the memory
// field exactly once, save the result so that reloading the file gives equal memory, and clear the
// manual-selection flag.
TEST(AppModelQueries, ForgettingSourceChoicesKeepsRatesAndDetectsAfterReturning) {
    SourceMemory stored;
    stored.remember(SourceRef::device("usb-ddj"), {"usb-ddj"});
    stored.rememberRate(44100, SourceRef::device("usb-ddj"));
    stored.save(SourceMemory::file());

    ModelRig rig;
    const auto model = rig.make();
    model->setSelectionIsManual(true);
    int memoryNotified = 0;
    const auto subscription = model->observe(AppModel::Field::memory, [&] { ++memoryNotified; });

    model->forgetSourceChoices();
    EXPECT_TRUE(model->memory().choices.empty());
    EXPECT_EQ(model->memory().lastRate(SourceRef::device("usb-ddj")), 44100);
    EXPECT_EQ(memoryNotified, 1);
    EXPECT_EQ(SourceMemory::load(SourceMemory::file()), model->memory());
    EXPECT_FALSE(model->selectionIsManual());
    // Detection is queued on the executor instead of run inline, which leaves exactly one pending
    // job.
    EXPECT_EQ(rig.executor.queued(), 1u) << "the detection waits until the call has returned";
}

// Forgetting must still clear the choices in memory when the save fails, and the failed save must
// not show an error message.
TEST(AppModelQueries, ForgettingSourceChoicesWhenTheyCannotBeSaved) {
    // A file where the support folder belongs makes the save fail.
    std::filesystem::remove_all(TolvanePaths::support());
    // The parent folder has to exist first, or writing the blocking file would fail and the save
    // would not meet a file where it expects a folder.
    std::filesystem::create_directories(TolvanePaths::support().parent_path());
    FileIO::writeAtomically(TolvanePaths::support(), "not a folder");

    ModelRig rig;
    const auto model = rig.make();
    auto memory = model->memory();
    memory.remember(SourceRef::device("usb"), {"usb"});
    model->setMemory(memory);
    model->forgetSourceChoices();
    EXPECT_TRUE(model->memory().choices.empty());
    EXPECT_FALSE(model->errorMessage());
}

// Destroying the last shared pointer must free the model even though a detection job is still
// queued. Draining afterwards still runs that one job, which must then do nothing with the gone
// model.
TEST(AppModelQueries, PostedDetectionDoesNotKeepTheModelAlive) {
    ModelRig rig;
    auto model = rig.make();
    model->forgetSourceChoices();
    const std::weak_ptr<AppModel> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(rig.executor.drain(), 1u);
}

// The output is whole hours, then minutes and seconds, with fractions cut off (59.9 gives 59) and
// 1954 seconds giving 0:32:34. Negative values and NaN read as zero. Infinity and very large
// values all give the same cap: 9223372036854775807 seconds is 2562047788015215 hours plus 1807
// seconds, and 1807 seconds is 30 minutes 7 seconds.
TEST(ClockText, ShowsHoursMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00:00"},
        {59.9, "0:00:59"},
        {3600, "1:00:00"},
        {25 * 3600 + 61, "25:01:01"},
        {-5, "0:00:00"},
        {-0.5, "0:00:00"},
        {1954.0, "0:32:34"},
        {1000 * 3600 + 59 * 60 + 59.999, "1000:59:59"},
        {std::nan(""), "0:00:00"},
        {-std::numeric_limits<double>::infinity(), "0:00:00"},
        {std::numeric_limits<double>::infinity(), "2562047788015215:30:07"},
        {1e300, "2562047788015215:30:07"},
        {9.2233720368547758e18, "2562047788015215:30:07"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(clockText(seconds), text) << seconds;
}
