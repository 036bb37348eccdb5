/*
 * Builds a private tap on one audio process and a private aggregate device that carries it, so the
 * tapped sound can be opened like an input device. The pid constructor first describes the process
 * and reads its output devices. It then picks mixdown or device-stream scope, creates the tap,
 * reads the tap's UID and format, and finally creates the aggregate from that UID. The bundle-ID
 * constructor resolves a pid and delegates with automatic scope. close() runs both on failure and
 * from the destructor; it destroys the aggregate, then the tap, resetting each ID so that later
 * calls do nothing.
 */
#include "capture/ProcessTap.h"

#include "capture/CaptureError.h"
#include "platform/audio/AudioStatusText.h"
#include "sources/AudioProcesses.h"
#include "support/Uuid.h"

namespace tolvane {
namespace {

// Returns true when the tap should follow the first output device's stream with all its channels,
// and false for a stereo mixdown. With no output devices it always returns false, which also keeps
// front() from running on an empty list. Under automatic, one device with 2 channels gives false,
// while one with 6 channels, or two devices of any width, gives true.
bool usesDeviceStream(ProcessTap::Scope scope, const std::vector<AudioDevice>& outputs) {
    if (outputs.empty())
        return false;
    switch (scope) {
    case ProcessTap::Scope::mixdown:
        return false;
    case ProcessTap::Scope::deviceStream:
        return true;
    case ProcessTap::Scope::automatic:
        // A stereo mixdown loses nothing of one stereo output; more channels, or more devices, would be
        // folded.
        return outputs.size() > 1 || outputs.front().outputChannels > 2;
    }
    // Reached only by a Scope value outside the three named ones, which falls back to mixdown.
    return false;
}

// Turns a missing process into a CaptureError here, so the delegating constructor can take the pid
// directly in its initializer list.
AudioProcess processForBundleID(const std::string& bundleID) {
    auto process = AudioProcesses::process(bundleID);
    if (!process)
        throw CaptureError("no audio process with app ID " + bundleID);
    return std::move(*process);
}

} // namespace

ProcessTap::ProcessTap(std::int32_t pid, Scope scope) : audio_(AudioSystem::shared()) {
    const auto object = AudioProcesses::objectID(pid);
    // The process is described before anything is created, so an unknown pid throws with nothing
    // to clean up.
    auto described = object ? AudioProcesses::describe(*object) : std::nullopt;
    if (!described)
        throw CaptureError("no audio process with pid " + std::to_string(pid));
    process_ = std::move(*described);
    const std::string& name = process_.name;

    const std::vector<AudioDevice> outputs = AudioProcesses::outputDevices(*object);
    keepsChannels_ = usesDeviceStream(scope, outputs);
    ProcessTapDescription description;
    description.processes = {*object};
    // A device-stream tap names the first output device and its stream 0; otherwise kind, device
    // and stream keep their default-constructed values.
    if (keepsChannels_) {
        description.kind = ProcessTapDescription::Kind::deviceStream;
        description.deviceUID = outputs.front().uid;
        description.stream = 0;
    }
    description.name = "Tolvane: " + name;
    // The same random UUID becomes the suffix of the aggregate's UID below, so each tap gets its
    // own aggregate UID.
    description.uuid = Uuid::random();
    description.isPrivate = true;
    description.muteBehavior = ProcessTapDescription::MuteBehavior::unmuted;

    const AudioResult<AudioObjectID> tap = audio_.createProcessTap(description);
    // A success status that carries noAudioObject is also a failure; its message then shows the
    // no-error status text. tapID_ is still unset here, so nothing needs cleaning up.
    if (!tap || *tap == noAudioObject)
        throw CaptureError("cannot tap " + name + ": " + audioStatusText(tap ? audioNoError : tap.status()));
    tapID_ = *tap;

    // From here on the tap exists, so every throw below passes through the catch that destroys it.
    try {
        const AudioResult<std::string> tapUID = audio_.tapUID(tapID_);
        if (!tapUID || tapUID->empty())
            throw CaptureError("the tap on " + name + " has no UID");
        const AudioResult<AudioStreamFormat> format = audio_.tapFormat(tapID_);
        // Written as a negated comparison so that a NaN sample rate is rejected along with zero,
        // negative and channel-less formats.
        if (!format || !(format->sampleRate > 0) || format->channelsPerFrame == 0)
            throw CaptureError("the tap on " + name + " reports no format: " +
                               audioStatusText(format ? audioNoError : format.status()));
        format_ = *format;

        aggregateUID_ = aggregateUIDPrefix + description.uuid;
        AggregateDeviceDescription aggregate;
        aggregate.name = "Tolvane: " + name;
        aggregate.uid = aggregateUID_;
        aggregate.isPrivate = true;
        aggregate.stacked = false;
        aggregate.tapAutoStart = true;
        aggregate.taps = {{*tapUID, true}};
        const AudioResult<AudioObjectID> device = audio_.createAggregateDevice(aggregate);
        if (!device || *device == noAudioObject)
            throw CaptureError("cannot build the aggregate for " + name + ": " +
                               audioStatusText(device ? audioNoError : device.status()));
        aggregateID_ = *device;
    } catch (...) {
        // Every throw in the try comes before aggregateID_ is set, so close() destroys only the
        // tap before the original exception continues.
        close();
        throw;
    }
}

ProcessTap::ProcessTap(const std::string& bundleID)
    : ProcessTap(processForBundleID(bundleID).pid, Scope::automatic) {}

ProcessTap::~ProcessTap() {
    close();
}

void ProcessTap::close() {
    // The aggregate carries the tap, so it always goes first.
    if (aggregateID_ != noAudioObject) {
        audio_.destroyAggregateDevice(aggregateID_);
        // Resetting each ID after destroying it turns a second close(), including the
        // destructor's, into a no-op.
        aggregateID_ = noAudioObject;
    }
    if (tapID_ != noAudioObject) {
        audio_.destroyProcessTap(tapID_);
        tapID_ = noAudioObject;
    }
}

} // namespace tolvane
