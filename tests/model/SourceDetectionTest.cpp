/*
 * Exercises source detection in AppModel: the listening pass that opens every cabled input at once
 * on a simulated audio system, the folding of requests that arrive while a pass runs, the rules
 * that pick a selection once a pass ends, and choosing a source by hand. Detection runs on the
 * rig's manual executor, so each test starts a pass and then advances time by
 * ListeningPass::seconds to end it. The selection, its manual flag, the remembered memory, the
 * held meter and the findings are shared state that a pass, selectSource and rememberChoice all
 * read and change.
 */
#include "model/AppModel.h"

#include "capture/ProcessTap.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SimulatedAudioRig.h"
#include "fixtures/model/SourceRecords.h"
#include "sources/AudioHardware.h"
#include "support/Decibels.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

/** A cabled interface that the automatic pick takes, and a built-in microphone that it never takes. */
void arrangeInterfaceAndMicrophone(ModelRig& rig, bool withInterface = true) {
    // The interface peaks at 0.3 and the microphone at 0.05; without the interface, only the
    // microphone is there to be heard.
    if (withInterface)
        arrangeDevice(rig, inputDevice("usb", "USB Interface"), 0.3f);
    arrangeDevice(rig, inputDevice("mic", "Built-in Microphone", "built-in", "microphone", 1), 0.05f);
}

std::shared_ptr<AppModel> decidedModel(ModelRig& rig) {
    // Access must be decided before a detection opens captures; without it, detectSources only
    // starts listening, as the sample-mode test shows.
    auto model = rig.make();
    model->setAccessDecided(true);
    return model;
}

void detect(ModelRig& rig, AppModel& model, bool explicitRequest) {
    model.detectSources(explicitRequest);
    // Advancing by the pass length lets the pass end and its choice and findings be applied before
    // the caller reads them.
    rig.executor.advance(ListeningPass::seconds);
}

std::vector<std::string> refsOf(const std::vector<RankedSource>& sources) {
    std::vector<std::string> refs;
    for (const auto& source : sources)
        refs.push_back(source.observation.ref.description());
    return refs;
}

} // namespace

// The listening pass over the core's real captures on the simulated audio system.

TEST(SourceDetectionPass, ListensToEveryCabledInputAtOnceAndOffersTheRestWithoutALevel) {
    // The devices cover a cabled stereo mixer, a Bluetooth headset, a four-channel DVS card, a
    // silent card, an AirPlay output, a wireless phone microphone and a card that fails to start.
    // The processes cover a DJ app, a playing player, an idle non-DJ app, this application itself
    // and one without an identifier.
    SimulatedAudioRig audio;
    const auto mixer = audio.addDevice("usb-mixer", "DJM Mixer");
    const auto headset = audio.addDevice("bt-headset", "Headset", AudioTransportType::bluetooth, 1,
                                         AudioTerminalType::headsetMicrophone);
    const auto turntables = audio.addDevice("usb-dvs", "DVS Interface", AudioTransportType::usb, 4);
    const auto silent = audio.addDevice("usb-silent", "Quiet Card");
    audio.addDevice("airplay", "Living Room", AudioTransportType::airPlay);
    audio.addDevice("phone", "Phone Microphone", AudioTransportType::continuityCaptureWireless, 1,
                    AudioTerminalType::microphone);
    const auto broken = audio.addDevice("usb-broken", "Broken Card");
    // Starting this device fails, so it is missing from the observations.
    audio.sim.fail(SimCall::startDevice, broken);
    audio.addProcess(10, "org.mixxx.Mixxx", "Mixxx", false);
    audio.addProcess(11, "org.videolan.vlc", "VLC", true);
    audio.addProcess(12, "org.gnome.Calculator", "Calculator", false);
    audio.addProcess(13, audio.rig.app->identifier, "Tolvane", true);
    audio.addProcess(14, "", "Nameless", true);
    const auto model = audio.make();

    std::optional<std::vector<SourceObservation>> heard;
    // listenForSources takes the device list and calls back once, with every observation, when the
    // pass ends.
    model->listenForSources(AudioHardware::inputDevices(), [&](auto observations) { heard = observations; });
    // Every cabled input runs at the same time; wireless ones are never opened.
    for (const auto id : {mixer, turntables, silent})
        EXPECT_TRUE(audio.sim.isRunning(id)) << id;
    EXPECT_FALSE(audio.sim.isRunning(headset));
    audio.play(mixer, {0.5f, 0.25f});
    // The third argument makes the turntables play a steady tone, which the observation reports as
    // steadyTone.
    audio.play(turntables, {0.25f}, true);
    // Just short of the pass length nothing has been reported; the last 0.01 s ends the pass and
    // stops every opened device.
    audio.rig.executor.advance(ListeningPass::seconds - 0.01);
    EXPECT_FALSE(heard) << "still listening";
    audio.rig.executor.advance(0.01);
    ASSERT_TRUE(heard);
    for (const auto id : {mixer, turntables, silent})
        EXPECT_FALSE(audio.sim.isRunning(id)) << id;
    for (const auto& line : audio.sim.journal())
        EXPECT_FALSE(line.starts_with("createIOProc " + std::to_string(headset))) << line;

    struct Expected {
        std::string ref;
        std::string name;
        std::optional<float> peakDB;
        bool steadyTone;
        std::int64_t channels;
    };
    // Listened devices come first in the order added, each with a peak in dB, and the silent card
    // reads -120. The unopened wireless devices follow without a level, then the applications.
    // Calculator, this application and the nameless process are not offered, nor is the broken
    // card.
    const std::vector<Expected> expected{
        {"usb-mixer", "DJM Mixer", decibels(0.5f), false, 2},
        {"usb-dvs", "DVS Interface", decibels(0.25f), true, 4},
        {"usb-silent", "Quiet Card", -120.0f, false, 2},
        {"bt-headset", "Headset", std::nullopt, false, 1},
        {"airplay", "Living Room", std::nullopt, false, 2},
        {"phone", "Phone Microphone", std::nullopt, false, 1},
        {"app:org.mixxx.Mixxx", "Mixxx", std::nullopt, false, 2},
        {"app:org.videolan.vlc", "VLC", std::nullopt, false, 2},
    };
    ASSERT_EQ(heard->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& o = (*heard)[i];
        SCOPED_TRACE(expected[i].ref);
        EXPECT_EQ(o.ref.description(), expected[i].ref);
        EXPECT_EQ(o.name, expected[i].name);
        ASSERT_EQ(o.peakDB.has_value(), expected[i].peakDB.has_value());
        if (o.peakDB) {
            EXPECT_NEAR(*o.peakDB, *expected[i].peakDB, 0.01);
        }
        EXPECT_EQ(o.steadyTone, expected[i].steadyTone);
        EXPECT_EQ(o.channels, expected[i].channels);
    }
    // These indexes follow the expected order: 3 is the headset, 6 is Mixxx and 7 is VLC.
    const auto& headsetSeen = (*heard)[3];
    EXPECT_EQ(headsetSeen.transport, "bluetooth");
    EXPECT_EQ(headsetSeen.inputTerminal, "microphone");
    const auto& mixxx = (*heard)[6];
    EXPECT_TRUE(mixxx.isKnownDJApp);
    EXPECT_FALSE(mixxx.isPlaying);
    EXPECT_EQ(mixxx.transport, "");
    const auto& vlc = (*heard)[7];
    EXPECT_FALSE(vlc.isKnownDJApp);
    EXPECT_TRUE(vlc.isPlaying);
}

// With Mixxx selected and its meter open, the tap adds an aggregate device. Detection must not
// offer it, which leaves the mixer, the microphone and Mixxx.
TEST(SourceDetectionPass, NeverOffersTheDeviceBehindAnApplicationsTap) {
    SimulatedAudioRig audio;
    const auto mixer = audio.addDevice("usb-mixer", "DJM Mixer");
    audio.addDevice("mic", "Built-in Microphone", AudioTransportType::builtIn, 1,
                    AudioTerminalType::microphone);
    audio.addProcess(10, "org.mixxx.Mixxx", "Mixxx", true);
    const auto model = audio.make();
    model->setAccessDecided(true);
    model->setSelected(SourceRef::app("org.mixxx.Mixxx"));
    model->retainMeter();
    ASSERT_TRUE(model->meter());
    ASSERT_TRUE(audio.tapDevice()) << "the meter taps the application";

    model->detectSources(true);
    // The mixer plays while the pass listens, so it is heard like any cabled input.
    audio.play(mixer, {0.5f, 0.5f});
    audio.rig.executor.advance(ListeningPass::seconds);
    EXPECT_FALSE(model->detecting());
    for (const auto& ref : refsOf(model->sources()))
        EXPECT_FALSE(ref.starts_with(ProcessTap::aggregateUIDPrefix)) << ref;
    EXPECT_EQ(model->sources().size(), 3u);

    // The gear a choice is remembered for is the cabled inputs alone.
    model->rememberChoice(SourceRef::device("usb-mixer"));
    // The choice is looked up with only the cabled device identifiers, without the tap or the
    // application.
    EXPECT_EQ(model->memory().choice({"mic", "usb-mixer"}), SourceRef::device("usb-mixer"));
}

// usb-gone is passed in but absent from the simulation, so it cannot be opened and is dropped. The
// mixer is removed mid-pass after playing, yet still reports its 0.5 peak.
TEST(SourceDetectionPass, ADeviceThatCannotBeOpenedIsLeftOutAndOneThatLeavesKeepsWhatItHeard) {
    SimulatedAudioRig audio;
    const auto mixer = audio.addDevice("usb-mixer", "DJM Mixer");
    const auto model = audio.make();
    auto gone = AudioHardware::inputDevices();
    gone.push_back(inputDevice("usb-gone", "Unplugged Card"));

    std::vector<SourceObservation> heard;
    model->listenForSources(gone, [&](auto observations) { heard = observations; });
    audio.play(mixer, {0.5f, 0.5f});
    audio.sim.removeDevice(mixer);
    audio.rig.executor.advance(ListeningPass::seconds);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].ref, SourceRef::device("usb-mixer"));
    ASSERT_TRUE(heard[0].peakDB);
    EXPECT_NEAR(*heard[0].peakDB, decibels(0.5f), 0.01);
}

// Detection on the fakes: when it runs, what it chooses, and how it folds requests together.

TEST(SourceDetection, OnlyOneDetectionListensAndChangesMeanwhileFoldIntoOneMore) {
    // An explicit request during a pass is dropped. Any number of hardware changes set one flag,
    // which causes exactly one re-run when the pass ends, and changes during that re-run cause one
    // more. After three passes the model stops detecting, and 60 more seconds start none.
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    const auto model = decidedModel(rig);
    // Each pass opens the interface and the microphone, so opened captures divided by two counts
    // the passes.
    const auto passes = [&] { return rig.captures->opened.size() / 2; };

    model->detectSources(true);
    EXPECT_TRUE(model->detecting());
    EXPECT_EQ(passes(), 1u);
    model->detectSources(true);
    EXPECT_FALSE(model->hardwareChangedWhileDetecting()) << "an explicit request is dropped";
    for (int change = 0; change < 3; ++change)
        model->detectSources(false);
    EXPECT_TRUE(model->hardwareChangedWhileDetecting());
    EXPECT_EQ(passes(), 1u);

    // Ending the first pass starts the single re-run at once and clears the flag.
    rig.executor.advance(ListeningPass::seconds);
    EXPECT_EQ(passes(), 2u) << "exactly one more detection follows the changes";
    EXPECT_TRUE(model->detecting());
    EXPECT_FALSE(model->hardwareChangedWhileDetecting());

    // The re-run folds its own changes into one more again.
    model->detectSources(false);
    model->detectSources(false);
    rig.executor.advance(ListeningPass::seconds);
    EXPECT_EQ(passes(), 3u);
    // The third pass ends with no change pending, so detection stops.
    rig.executor.advance(ListeningPass::seconds);
    EXPECT_FALSE(model->detecting());
    rig.executor.advance(60);
    EXPECT_EQ(passes(), 3u);
}

// In sample mode detection does nothing at all. Before access is decided, a request only marks the
// model as listening: no pass runs and no capture opens.
TEST(SourceDetection, DoesNothingInSampleModeAndOnlyBeginsListeningBeforeTheMicrophoneIsSettled) {
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    const auto sample = rig.make();
    sample->setIsSample(true);
    sample->detectSources(true);
    EXPECT_FALSE(sample->listening());

    const auto model = rig.make();
    model->detectSources(true);
    EXPECT_TRUE(model->listening());
    EXPECT_FALSE(model->detecting());
    EXPECT_TRUE(rig.captures->opened.empty());
}

// A take that is already recording decides the selection directly: its source becomes the
// selection, the manual flag stays, its name is kept and the findings are run, with no capture
// opened.
TEST(SourceDetection, ARunningTakeBecomesTheChoiceWithoutListening) {
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    rig.audio->processList.push_back({77, "org.mixxx.Mixxx", "Mixxx", true});
    const auto model = decidedModel(rig);
    model->setSelectionIsManual(true);
    model->setRecorder(runningTake("app:org.mixxx.Mixxx", "Mixxx"));

    model->detectSources(true);
    EXPECT_TRUE(rig.captures->opened.empty());
    EXPECT_FALSE(model->detecting());
    EXPECT_EQ(model->selected(), SourceRef::app("org.mixxx.Mixxx"));
    EXPECT_TRUE(model->selectionIsManual());
    EXPECT_EQ(model->lastKnownName(), "Mixxx");
    ASSERT_FALSE(model->findings().empty());
    EXPECT_EQ(model->findings()[0].title, "Mixxx connected");
}

// With a take started while the pass listens, the pass still stores what it heard, but makes no
// selection and runs no findings. The record press and the pending change flag stay set, and no
// re-run follows, so only this pass's two captures were ever opened.
TEST(SourceDetection, ATakeThatStartsDuringTheListeningLeavesTheRestUndone) {
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    const auto model = decidedModel(rig);
    model->setRecordPressedAt(rig.executor.now());

    model->detectSources(true);
    model->detectSources(false);
    model->setRecorder(runningTake("usb", "USB Interface"));
    rig.executor.advance(ListeningPass::seconds);

    EXPECT_FALSE(model->detecting());
    EXPECT_EQ(refsOf(model->sources()), (std::vector<std::string>{"usb", "mic"}));
    EXPECT_EQ(model->selected(), std::nullopt);
    EXPECT_TRUE(model->findings().empty());
    EXPECT_TRUE(model->recordPressedAt());
    EXPECT_TRUE(model->hardwareChangedWhileDetecting());
    rig.executor.advance(60);
    EXPECT_EQ(rig.captures->opened.size(), 2u) << "no re-run";
}

// Destroying the model mid-pass frees it, since the pass does not keep it alive; every capture is
// released and no later pass opens anything.
TEST(SourceDetection, EndingTheModelWhileItListensReleasesTheCapturesAndEndsTheDetection) {
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    auto model = decidedModel(rig);
    model->detectSources(true);
    model->detectSources(false);
    ASSERT_EQ(rig.captures->opened.size(), 2u);

    const std::weak_ptr<AppModel> ended = model;
    model.reset();
    EXPECT_TRUE(ended.expired()) << "the listening does not hold the model";
    for (const auto& capture : rig.captures->opened)
        EXPECT_TRUE(capture->released);
    rig.executor.advance(60);
    EXPECT_EQ(rig.captures->opened.size(), 2u);
}

// Each case sets the selection before the pass, its manual flag, a choice remembered for the heard
// gear, autoPick, whether the request is explicit and whether the interface is plugged in, then
// checks the selection and flag afterwards. A remembered choice that is heard wins and is marked
// manual. An absent selection survives automatic re-runs, but an explicit request replaces it with
// the pick or clears it. autoPick off keeps what is there, and a present manual choice stays.
// Otherwise the interface is picked, never the microphone.
TEST(SourceDetection, ChoosesByTheFirstRuleThatApplies) {
    const auto usb = SourceRef::device("usb");
    const auto mic = SourceRef::device("mic");
    const auto gone = SourceRef::device("gone");
    struct Case {
        const char* what;
        std::optional<SourceRef> before;
        bool manualBefore;
        std::optional<SourceRef> remembered;
        bool autoPick;
        bool explicitRequest;
        bool withInterface;
        std::optional<SourceRef> after;
        bool manualAfter;
    };
    const Case cases[] = {
        {"the remembered choice wins over the pick", std::nullopt, false, mic, true, true, true, mic, true},
        {"the remembered choice wins with autoPick off", usb, false, mic, false, false, true, mic, true},
        {"a remembered choice not heard falls through", std::nullopt, false, gone, true, true, true, usb,
         false},
        {"an unplugged choice stays through automatic re-runs", gone, false, std::nullopt, true, false, true,
         gone, false},
        {"asking again replaces an unplugged choice", gone, true, std::nullopt, true, true, true, usb, false},
        {"asking again clears it when nothing qualifies", gone, false, std::nullopt, true, true, false,
         std::nullopt, false},
        {"autoPick off leaves no choice", std::nullopt, false, std::nullopt, false, true, true, std::nullopt,
         false},
        {"autoPick off leaves the choice as it is", mic, false, std::nullopt, false, true, true, mic, false},
        {"a manual choice that is present stays", mic, true, std::nullopt, true, true, true, mic, true},
        {"an automatic choice gives way to the pick", mic, false, std::nullopt, true, false, true, usb,
         false},
        {"no choice yet: the pick", std::nullopt, false, std::nullopt, true, false, true, usb, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        arrangeInterfaceAndMicrophone(rig, c.withInterface);
        const auto model = decidedModel(rig);
        model->setAutoPick(c.autoPick);
        model->setSelected(c.before);
        model->setSelectionIsManual(c.manualBefore);
        if (c.remembered) {
            auto memory = model->memory();
            // The choice is remembered for the gear the pass will hear, with or without the
            // interface.
            memory.remember(*c.remembered, c.withInterface ? std::vector<std::string>{"usb", "mic"}
                                                           : std::vector<std::string>{"mic"});
            model->setMemory(memory);
        }
        detect(rig, *model, c.explicitRequest);
        EXPECT_EQ(model->selected(), c.after);
        EXPECT_EQ(model->selectionIsManual(), c.manualAfter);
        EXPECT_FALSE(model->findings().empty()) << "the findings follow every detection";
    }
}

// A record press is cleared by the detection that follows, whether it came 0, 9 or 30 seconds
// before, and the pass still picks the interface.
TEST(SourceDetection, ARecordPressIsConsumedByTheNextDetectionHoweverLateItEnds) {
    for (const double secondsBefore : {0.0, 9.0, 30.0}) {
        ModelRig rig;
        arrangeInterfaceAndMicrophone(rig);
        const auto model = decidedModel(rig);
        model->setRecordPressedAt(rig.executor.now() - std::chrono::seconds(static_cast<int>(secondsBefore)));
        detect(rig, *model, true);
        EXPECT_EQ(model->recordPressedAt(), std::nullopt) << secondsBefore;
        EXPECT_EQ(model->selected(), SourceRef::device("usb"));
    }
}

// Choosing by hand, and what a choice keeps.

TEST(SourceSelection, KeepsTheNameOfASourceOnlyWhenItWasSeen) {
    // lastKnownName changes only for a source that detection listed or that a running take
    // records; a device plugged in after the pass is shown by name but leaves it alone.
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    const auto model = decidedModel(rig);
    detect(rig, *model, true);
    ASSERT_EQ(model->lastKnownName(), "USB Interface") << "the detection chose the interface";
    arrangeDevice(rig, inputDevice("usb-2", "Second Interface"), 0);

    model->selectSource(SourceRef::device("usb-2"), true);
    EXPECT_EQ(model->sourceName(), "Second Interface");
    EXPECT_EQ(model->lastKnownName(), "USB Interface") << "not among the detected sources";

    // Selecting Mixxx here sets the name from the running take's source, since Mixxx itself was
    // never detected.
    model->setRecorder(runningTake("usb-2", "Second Interface (recording)"));
    model->selectSource(SourceRef::app("org.mixxx.Mixxx"), true);
    EXPECT_EQ(model->lastKnownName(), "Second Interface (recording)") << "a take's source was seen";
    model->setRecorder(std::nullopt);

    // Clearing the selection keeps the last name; choosing the detected microphone replaces it.
    model->selectSource(std::nullopt, false);
    EXPECT_EQ(model->lastKnownName(), "Second Interface (recording)");
    model->selectSource(SourceRef::device("mic"), false);
    EXPECT_EQ(model->lastKnownName(), "Built-in Microphone");
}

// Selecting opens nothing until the meter is retained. After that, reselecting the same source
// keeps the capture, while a new source stops and releases the old capture before opening its own.
// Clearing the selection drops the meter and releases its capture.
TEST(SourceSelection, ANewSourceReopensAHeldMeterAndTheSameOneDoesNot) {
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    const auto model = decidedModel(rig);
    model->selectSource(SourceRef::device("usb"), true);
    EXPECT_TRUE(rig.captures->opened.empty()) << "nobody holds the meter";

    model->retainMeter();
    ASSERT_EQ(rig.captures->opened.size(), 1u);
    model->selectSource(SourceRef::device("usb"), false);
    EXPECT_EQ(rig.captures->opened.size(), 1u);
    model->selectSource(SourceRef::device("mic"), true);
    ASSERT_EQ(rig.captures->opened.size(), 2u);
    EXPECT_TRUE(rig.captures->opened[0]->stopped);
    EXPECT_TRUE(rig.captures->opened[0]->released);
    EXPECT_EQ(rig.captures->opened[1]->source, "mic");
    model->selectSource(std::nullopt, false);
    EXPECT_EQ(model->meter(), nullptr);
    EXPECT_TRUE(rig.captures->opened[1]->released);
}

// rememberChoice selects by hand and stores the choice for the gear of the last pass, usb and mic,
// not for the usb-2 interface added later. It is written to the SourceMemory file, which answers
// for those identifiers given in either order, and the findings are rerun for the new choice.
TEST(SourceSelection, AChoiceByHandIsRememberedForTheGearOfTheLastDetection) {
    ModelRig rig;
    arrangeInterfaceAndMicrophone(rig);
    const auto model = decidedModel(rig);
    detect(rig, *model, true);
    ASSERT_EQ(model->selected(), SourceRef::device("usb"));
    // Gear plugged in since then does not count until a detection has seen it.
    arrangeDevice(rig, inputDevice("usb-2", "Second Interface"), 0);

    model->rememberChoice(SourceRef::device("mic"));
    EXPECT_EQ(model->selected(), SourceRef::device("mic"));
    EXPECT_TRUE(model->selectionIsManual());
    EXPECT_EQ(model->memory().choice({"usb", "mic"}), SourceRef::device("mic"));
    EXPECT_EQ(SourceMemory::load(SourceMemory::file()).choice({"mic", "usb"}), SourceRef::device("mic"));
    ASSERT_FALSE(model->findings().empty());
    EXPECT_EQ(model->findings()[0].title, "Built-in Microphone connected");
}

// The first channel is kept per source identifier and written to the firstChannel preference. With
// no source chosen, setting it stores nothing and the selected value reads 1. With the usb device
// chosen and the meter held, setting 3 reopens the meter on channels 3 and 4. In sample mode the
// value reads 1 and the stored dictionary keeps 3.
TEST(SourceSelection, TheFirstChannelIsKeptPerSourceAndStored) {
    ModelRig rig;
    arrangeDevice(rig, inputDevice("usb", "USB Interface", "usb", "line", 4), 0.3f);
    const auto model = decidedModel(rig);
    model->setFirstChannel(std::int64_t{3});
    EXPECT_TRUE(model->firstChannel().empty()) << "no source chosen";
    EXPECT_FALSE(rig.preferences->object("firstChannel"));
    EXPECT_EQ(model->selectedFirstChannel(), 1);

    model->selectSource(SourceRef::device("usb"), true);
    model->retainMeter();
    model->setFirstChannel(std::int64_t{3});
    EXPECT_EQ(model->selectedFirstChannel(), 3);
    EXPECT_EQ(model->firstChannel(), (std::map<std::string, std::int64_t>{{"usb", 3}}));
    EXPECT_EQ(rig.preferences->integerDictionary("firstChannel"), model->firstChannel());
    ASSERT_EQ(rig.captures->opened.size(), 2u) << "the held meter listens to the new pair";
    EXPECT_EQ(rig.captures->opened[1]->channels, (std::vector<int>{3, 4}));

    model->setIsSample(true);
    model->setFirstChannel(std::int64_t{1});
    EXPECT_EQ(model->selectedFirstChannel(), 1);
    EXPECT_EQ(rig.preferences->integerDictionary("firstChannel"),
              (std::map<std::string, std::int64_t>{{"usb", 3}}));
}

// Channels come from the device list for a device source, and are 0 when nothing is selected or
// the device is absent. An application reports 0 until its meter opens, then the channel count of
// its tap device.
TEST(SourceSelection, ChannelCountComesFromTheDeviceOrTheOpenMeter) {
    ModelRig rig;
    arrangeDevice(rig, inputDevice("usb", "USB Interface", "usb", "line", 4), 0.3f);
    rig.audio->processList.push_back({77, "org.mixxx.Mixxx", "Mixxx", true});
    // The tap device stands for the aggregate that the application's meter opens, here with six
    // channels.
    AudioDevice tap = inputDevice("tolvane-tap-77", "Mixxx", "aggregate", "unknown", 6);
    rig.captures->sources["app:org.mixxx.Mixxx"] = {tap, 48000, std::nullopt, std::nullopt, {}};
    const auto model = decidedModel(rig);

    EXPECT_EQ(model->sourceChannelCount(), 0) << "no source";
    model->selectSource(SourceRef::device("usb"), true);
    EXPECT_EQ(model->sourceChannelCount(), 4);
    model->selectSource(SourceRef::device("gone"), true);
    EXPECT_EQ(model->sourceChannelCount(), 0);
    model->selectSource(SourceRef::app("org.mixxx.Mixxx"), true);
    EXPECT_EQ(model->sourceChannelCount(), 0) << "the meter is closed";
    model->retainMeter();
    EXPECT_EQ(model->sourceChannelCount(), 6);
}
