/*
 * Checks the preflight findings that AppModel::runPreflight stores, driving a ModelRig of fake
 * audio devices, processes, captures and volumes. Each test arranges the rig, makes the model,
 * sets the source and other state on it, then runs the preflight and reads findings by check
 * through findingOf and titleOf. The cases cover a denied microphone, an absent or unset source,
 * sample rate and level, the free space on the takes volume, an unplugged takes drive, and
 * findings being stored and traced only when they change.
 */
#include "model/AppModel.h"

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "recorder/Preflight.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Check = PreflightFinding::Check;

/** Bytes for this many minutes of a take at 48000 Hz. */
constexpr std::int64_t minutesAt48k(std::int64_t minutes) {
    // Takes at 48000 Hz cost 48000 × 6 = 288,000 bytes a second, so minutesAt48k(30) is 30 × 60 ×
    // 288,000 = 518,400,000 bytes; the preflight turns such a figure back into whole minutes at
    // the source's rate.
    return minutes * 60 * 48000 * 6;
}

// The fake input device "usb", named "USB Interface", with two channels at the given rate; the
// rate feeds the sample-rate title.
AudioDevice interface(double rate = 48000) {
    return inputDevice("usb", "USB Interface", "usb", "line", 2, rate);
}

const AudioProcess mixxx{77, "org.mixxx.Mixxx", "Mixxx", true};

/** The finding of one check, or none. */
std::optional<PreflightFinding> findingOf(const AppModel& model, Check check) {
    // Scans in order and returns the first match, so a check with no finding, or an empty findings
    // list, gives nullopt.
    for (const auto& finding : model.findings())
        if (finding.check == check)
            return finding;
    return std::nullopt;
}

std::string titleOf(const AppModel& model, Check check) {
    const auto finding = findingOf(model, check);
    // A missing finding reads as the string "none", which the expectations compare against to
    // assert absence.
    return finding ? finding->title : "none";
}

/** A takes folder that exists on a volume with `free` bytes. */
void arrangeTakesVolume(ModelRig& rig, AppModel& model, VolumeInfo::Capacity free) {
    // Marking the folder itself as existing makes the preflight read free space for it rather than
    // for a parent; the free figures are keyed at /home, the volume the folder lies on.
    model.setTakesFolder("/home/dj/Music/Tolvane");
    rig.volumes->existing.insert("/home/dj/Music/Tolvane");
    rig.volumes->volumes["/home"] = free;
}

} // namespace

// With the microphone denied, a device source or no source yields just the microphoneDenied
// finding, while an application source still gets the usual source and rate checks.
TEST(PreflightFindings, WithoutMicrophoneOnlyAnApplicationIsChecked) {
    struct Case {
        const char* what;
        std::optional<SourceRef> source;
        bool onlyMicrophone;
    };
    const Case cases[] = {
        {"no source", std::nullopt, true},
        {"a device", SourceRef::device("usb"), true},
        {"an application", SourceRef::app("org.mixxx.Mixxx"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        rig.audio->devices.push_back(interface());
        rig.audio->processList.push_back(mixxx);
        // Mixxx is listed as detected in every case, so in the application case the source title
        // is named from that detection.
        const auto model = rig.make();
        model->setMicrophoneAllowed(false);
        model->setSources({detected(SourceRef::app("org.mixxx.Mixxx"), "Mixxx")});
        model->setSelected(c.source);
        // A nullopt peak gives no level of its own, so the preflight falls back to whatever the
        // detection heard.
        model->runPreflight(std::nullopt);
        if (c.onlyMicrophone) {
            EXPECT_EQ(model->findings(), std::vector{Preflight::microphoneDenied()});
        } else {
            EXPECT_EQ(titleOf(*model, Check::source), "Mixxx connected");
            EXPECT_EQ(titleOf(*model, Check::sampleRate), "Sample rate 48,000 Hz");
        }
    }
}

// Only device sources are named, in the order setSources gave them, so the Mixxx application
// listed between them is skipped.
TEST(PreflightFindings, WithNoSourceTheDetectedDevicesAreNamedInOrder) {
    ModelRig rig;
    const auto model = rig.make();
    model->setSources({detected(SourceRef::device("b"), "Second Card"),
                       detected(SourceRef::app("x"), "Mixxx"),
                       detected(SourceRef::device("a"), "First Card")});
    model->runPreflight(std::nullopt);
    EXPECT_EQ(model->findings(), Preflight::noSource({"Second Card", "First Card"}));
}

// The rate comes from the device for a device source, and for an application from its open meter,
// else 48000. The disk advice divides the same 518,400,000 free bytes by the rate: at 48000 Hz
// that is 30 minutes, at 44100 Hz it is 518,400,000 / (44100 × 6) ≈ 1959 s, shown as 32 whole
// minutes. A 44100.5 Hz device still reads 44,100 Hz in the title.
TEST(PreflightFindings, RateAndRecordingTimeFollowTheSource) {
    struct Case {
        const char* what;
        std::optional<double> deviceRate; ///< a device source at this rate
        std::optional<double> meterRate;  ///< an application source whose meter is open at this rate
        std::string rate;
        std::string recordingTime;
    };
    const Case cases[] = {
        {"an application with the meter closed", std::nullopt, std::nullopt, "Sample rate 48,000 Hz",
         "30 minutes of recording fit. Free some space first."},
        {"an application with the meter open", std::nullopt, 44100.0, "Sample rate 44,100 Hz",
         "32 minutes of recording fit. Free some space first."},
        {"a device at 44.1 kHz", 44100.0, std::nullopt, "Sample rate 44,100 Hz",
         "32 minutes of recording fit. Free some space first."},
        {"a device at a rate with a fraction", 44100.5, std::nullopt, "Sample rate 44,100 Hz",
         "32 minutes of recording fit. Free some space first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        // An application case leaves the device at 48000, so only the meter could change the rate.
        rig.audio->devices.push_back(interface(c.deviceRate.value_or(48000)));
        rig.audio->processList.push_back(mixxx);
        AudioDevice tap = interface(c.meterRate.value_or(48000));
        // The capture fake hands out this tap device and rate when the application's meter is
        // opened.
        rig.captures->sources["app:org.mixxx.Mixxx"] = {
            tap, c.meterRate.value_or(48000), std::nullopt, std::nullopt, {}};
        const auto model = rig.make();
        arrangeTakesVolume(rig, *model, {std::nullopt, minutesAt48k(30)});
        model->setSelected(c.deviceRate ? SourceRef::device("usb") : SourceRef::app("org.mixxx.Mixxx"));
        // retainMeter opens the application's meter, which is what lets its rate replace the
        // default.
        if (c.meterRate)
            model->retainMeter();
        model->runPreflight(std::nullopt);
        EXPECT_EQ(titleOf(*model, Check::sampleRate), c.rate);
        const auto disk = findingOf(*model, Check::disk);
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->advice, c.recordingTime);
    }
}

// No fake devices or processes exist, so the selected source is absent and that finding is the
// only one, even with a peak given. Its wording follows the kind of source: a device is not
// connected, an application is not running, and both are named from lastKnownName.
TEST(PreflightFindings, AnAbsentSourceGivesItsOneFinding) {
    ModelRig rig;
    const auto model = rig.make();
    model->setLastKnownName("DJM Mixer");
    model->setSelected(SourceRef::device("usb"));
    model->runPreflight(-10.0f);
    ASSERT_EQ(model->findings().size(), 1u);
    EXPECT_EQ(model->findings()[0].title, "DJM Mixer is not connected");
    model->setSelected(SourceRef::app("org.mixxx.Mixxx"));
    model->runPreflight(-10.0f);
    ASSERT_EQ(model->findings().size(), 1u);
    EXPECT_EQ(model->findings()[0].title, "DJM Mixer is not running");
}

// The device is present but not yet among the detected sources, so no peak has been heard and the
// signal check reports nothing yet. Once detection lists it at -20 dB, that peak is used; an
// explicit peak of -2 dB overrides it.
TEST(PreflightFindings, TheLevelIsTheOneGivenElseTheOneTheLastListeningHeard) {
    ModelRig rig;
    rig.audio->devices.push_back(interface());
    const auto model = rig.make();
    model->setSelected(SourceRef::device("usb"));
    model->runPreflight(std::nullopt);
    EXPECT_EQ(titleOf(*model, Check::signal), "No signal yet") << "not listed, so not heard";
    model->setSources({detected(SourceRef::device("usb"), "USB Interface", -20.0f)});
    model->runPreflight(std::nullopt);
    EXPECT_EQ(titleOf(*model, Check::level), "Low: peak -20 dB");
    model->runPreflight(-2.0f);
    EXPECT_EQ(titleOf(*model, Check::level), "Hot: peak -2 dB");
}

// The same remembered 44100 Hz is stored for both sources, yet only the device reports a change to
// its current 48000 Hz.
TEST(PreflightFindings, ARememberedRateIsComparedForDevicesOnly) {
    ModelRig rig;
    rig.audio->devices.push_back(interface(48000));
    rig.audio->processList.push_back(mixxx);
    const auto model = rig.make();
    auto memory = model->memory();
    memory.rememberRate(44100, SourceRef::device("usb"));
    memory.rememberRate(44100, SourceRef::app("org.mixxx.Mixxx"));
    model->setMemory(memory);

    model->setSelected(SourceRef::device("usb"));
    model->runPreflight(std::nullopt);
    EXPECT_EQ(titleOf(*model, Check::sampleRate), "Sample rate changed: 44,100 to 48,000 Hz");
    model->setSelected(SourceRef::app("org.mixxx.Mixxx"));
    model->runPreflight(std::nullopt);
    EXPECT_EQ(titleOf(*model, Check::sampleRate), "Sample rate 48,000 Hz");
}

// Each case sets the capacity of "/" only; the first member of the Capacity pair is the figure the
// case names important-usage, the second the plain one. The larger present figure wins, a negative
// one counts as absent, no figures at all read as 0 minutes, and no capacity for "/" gives no disk
// finding. Two cases share a name because they try both orders of the same pair.
TEST(PreflightFindings, FreeSpaceIsReadWhereTheTakesFolderOrItsNearestParentIs) {
    struct Case {
        const char* what;
        std::optional<VolumeInfo::Capacity> capacity;
        std::string advice; ///< "none": no disk finding
    };
    const Case cases[] = {
        {"the larger of the two", VolumeInfo::Capacity{minutesAt48k(20), minutesAt48k(10)},
         "20 minutes of recording fit. Free some space first."},
        {"the larger of the two", VolumeInfo::Capacity{minutesAt48k(10), minutesAt48k(20)},
         "20 minutes of recording fit. Free some space first."},
        {"only the plain figure", VolumeInfo::Capacity{std::nullopt, minutesAt48k(15)},
         "15 minutes of recording fit. Free some space first."},
        {"only the important-usage figure", VolumeInfo::Capacity{minutesAt48k(25), std::nullopt},
         "25 minutes of recording fit. Free some space first."},
        {"a figure below zero counts as none", VolumeInfo::Capacity{-5, std::nullopt},
         "0 minutes of recording fit. Free some space first."},
        {"no figures", VolumeInfo::Capacity{}, "0 minutes of recording fit. Free some space first."},
        {"unreadable", std::nullopt, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        rig.audio->devices.push_back(interface());
        const auto model = rig.make();
        model->setSelected(SourceRef::device("usb"));
        // The folder is not made yet: the nearest folder that is lies on the disk at "/", not on
        // the volume arranged for the folder's own path.
        model->setTakesFolder("/home/dj/Music/Tolvane/Sets/");
        rig.volumes->existing.insert("/home/dj");
        // If this 6000-minute figure were read, every case would report far more than its expected
        // minutes.
        rig.volumes->volumes["/home/dj/Music"] = VolumeInfo::Capacity{std::nullopt, minutesAt48k(60 * 100)};
        if (c.capacity)
            rig.volumes->volumes["/"] = *c.capacity;
        model->runPreflight(std::nullopt);
        const auto disk = findingOf(*model, Check::disk);
        EXPECT_EQ(disk ? disk->advice : "none", c.advice);
    }
}

// With the drive unplugged, the folder check blocks recording and the disk check is absent, even
// though "/" has 600 minutes free. Once the drive exists, even though the folder does not, those
// 600 minutes read as 10 hours and the folder finding goes.
TEST(PreflightFindings, ATakesDriveThatIsNotPluggedInBlocksInsteadOfTheSpaceLeft) {
    ModelRig rig;
    rig.audio->devices.push_back(interface());
    const auto model = rig.make();
    model->setSelected(SourceRef::device("usb"));
    model->setTakesFolder("/media/dj/DJ SSD/Tolvane");
    rig.volumes->existing.insert("/media/dj");
    rig.volumes->volumes["/"] = VolumeInfo::Capacity{std::nullopt, minutesAt48k(600)};
    // The fake maps the drive's mount path to the name that missingTakesVolume and the folder
    // title report.
    rig.volumes->unpluggedDrives["/media/dj/DJ SSD"] = "DJ SSD";

    model->runPreflight(std::nullopt);
    EXPECT_EQ(model->missingTakesVolume(), "DJ SSD");
    EXPECT_EQ(titleOf(*model, Check::disk), "none");
    const auto folder = findingOf(*model, Check::folder);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->severity, PreflightFinding::Severity::blocker);
    EXPECT_EQ(folder->title, "DJ SSD is not connected");
    EXPECT_FALSE(Preflight::canRecord(model->findings()));

    rig.volumes->unpluggedDrives.clear();
    rig.volumes->existing.insert("/media/dj/DJ SSD");
    model->runPreflight(std::nullopt);
    EXPECT_EQ(model->missingTakesVolume(), std::nullopt) << "plugged in, though the folder is not made yet";
    EXPECT_EQ(titleOf(*model, Check::disk), "10 hours of recording free");
    EXPECT_EQ(titleOf(*model, Check::folder), "none");
}

// Observers of the findings field and the trace sink each see only distinct findings. -12 and -11
// dB both read "Level good", so three runs give one change and one line, and -2 dB turning Hot
// gives the second.
TEST(PreflightFindings, AreStoredAndTracedOnlyWhenTheyChange) {
    ModelRig rig;
    rig.traceOn();
    rig.audio->devices.push_back(interface());
    const auto model = rig.make();
    model->setSelected(SourceRef::device("usb"));
    int changes = 0;
    const auto subscription = model->observe(AppModel::Field::findings, [&] { ++changes; });
    model->runPreflight(-12.0f);
    model->runPreflight(-12.0f);
    model->runPreflight(-11.0f); // reads the same: "Level good"
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(rig.traceSink->lines.size(), 1u);
    model->runPreflight(-2.0f);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(rig.traceSink->lines.size(), 2u);
    // The trace line names the source and whether it was chosen automatically, then lists each
    // finding as severity: title, separated by semicolons.
    EXPECT_NE(rig.traceSink->lines[1].find("source: USB Interface (automatic) | ok: USB Interface connected; "
                                           "warning: Hot: peak -2 dB"),
              std::string::npos)
        << rig.traceSink->lines[1];
}
