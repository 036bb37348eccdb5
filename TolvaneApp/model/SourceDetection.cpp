// Source detection and selection: the members of AppModel that find, rank and choose the source.

#include "model/AppModel.h"

#include "capture/ProcessTap.h"
#include "sources/SourceRanker.h"

#include <algorithm>
#include <chrono>

namespace tolvane {
namespace {

// The preference key that holds the whole map of source id to first channel, written by
// setFirstChannel.
constexpr const char* firstChannelKey = "firstChannel";
/** A Record press without a source turns into a take only when a detection ends this soon after it. */
constexpr double recordPressWindow = 10.0;

// Drops the aggregate devices made for process taps, so they are neither listened to nor counted
// in the gear list that remembered choices are keyed by.
std::vector<AudioDevice> withoutTapDevices(std::vector<AudioDevice> devices) {
    std::erase_if(devices, [](const AudioDevice& device) {
        return device.uid.starts_with(ProcessTap::aggregateUIDPrefix);
    });
    return devices;
}

std::vector<std::string> uidsOf(const std::vector<AudioDevice>& devices) {
    std::vector<std::string> uids;
    for (const auto& device : devices)
        uids.push_back(device.uid);
    return uids;
}

PreferenceValue::Dictionary dictionaryOf(const std::map<std::string, std::int64_t>& channels) {
    PreferenceValue::Dictionary members;
    for (const auto& [id, first] : channels)
        members.emplace(id, first);
    return members;
}

} // namespace

// A call made during a detection is not run alongside it: a hardware call sets a flag that
// finishDetection turns into one later run, and an explicit request is dropped. While recording,
// there is no listening pass: only the recorder's device is reselected, keeping the manual flag.
void AppModel::detectSources(bool explicitRequest) {
    if (isSample_)
        return;
    if (!accessDecided_) {
        beginListening();
        return;
    }
    if (detecting_) {
        if (!explicitRequest)
            setHardwareChangedWhileDetecting(true);
        return;
    }
    if (recorder_) {
        selectSource(SourceRef(recorder_->deviceUID), selectionIsManual_);
        reopenMeterOnReturnedDevice();
        runPreflight(std::nullopt);
        return;
    }
    setDetecting(true);
    const auto devices = withoutTapDevices(services_.audio->inputDevices());
    // Set before listening, so rememberChoice stores a choice against the gear seen at the start.
    // The remembered choice is also looked up now and carried into finishDetection.
    detectedGear_ = uidsOf(devices);
    const auto remembered = memory_.choice(detectedGear_);
    listenForSources(devices, [weak = weak_from_this(), explicitRequest,
                               remembered](std::vector<SourceObservation> observations) {
        if (const auto model = weak.lock())
            model->finishDetection(explicitRequest, remembered, std::move(observations));
    });
}

// passes_ owns each pass until one finishes. If the model is gone, the result is dropped, and done
// is never called.
void AppModel::listenForSources(const std::vector<AudioDevice>& devices, ListeningPass::Done done) {
    auto pass = std::make_unique<ListeningPass>(
        executor_, *services_.captures, *services_.audio, services_.app->bundleID(), devices,
        [weak = weak_from_this(), done = std::move(done)](std::vector<SourceObservation> observations) {
            const auto model = weak.lock();
            if (!model)
                return;
            // Only the pass that is finishing has let go of its captures.
            std::erase_if(model->passes_, [](const auto& pass) { return pass->finished(); });
            done(std::move(observations));
        });
    passes_.push_back(std::move(pass));
}

void AppModel::finishDetection(bool explicitRequest, const std::optional<SourceRef>& remembered,
                               std::vector<SourceObservation> observations) {
    setSources(SourceRanker::rank(observations, remembered));
    // A take in progress keeps its source: only the ranking is refreshed.
    if (recorder_) {
        answerLinksAfterListening(false);
        setDetecting(false);
        return;
    }
    chooseSource(explicitRequest, remembered);
    reopenMeterOnReturnedDevice();
    runPreflight(std::nullopt);
    bool recordCalled = false;
    // The press is cleared either way. For example, a press 4 seconds before the end gives 4 < 10,
    // and record() runs; a press 12 seconds before starts no take.
    if (const auto pressed = recordPressedAt_) {
        setRecordPressedAt(std::nullopt);
        const std::chrono::duration<double> since = clock_.now() - *pressed;
        recordCalled = selected_ && since.count() < recordPressWindow;
        if (recordCalled)
            record();
    }
    answerLinksAfterListening(recordCalled);
    if (hardwareChangedWhileDetecting_) {
        setHardwareChangedWhileDetecting(false);
        // Posted rather than called, because detectSources would return at the detecting_ check
        // while detecting_ is cleared only at the end of this method.
        executor_.post([weak = weak_from_this()] {
            if (const auto model = weak.lock())
                model->detectSources(false);
        });
    }
    setDetecting(false);
}

// In order: a remembered choice that is among the ranked sources wins and counts as manual; then
// an absent source is kept unless asked; then nothing changes with autoPick_ off or a present
// manual pick. Otherwise automaticPick decides, and finding nothing clears the selection.
void AppModel::chooseSource(bool explicitRequest, const std::optional<SourceRef>& remembered) {
    const bool present = selected_ && isPresent(*selected_);
    if (remembered && std::any_of(sources_.begin(), sources_.end(), [&](const RankedSource& source) {
            return source.observation.ref == *remembered;
        })) {
        selectSource(remembered, true);
        return;
    }
    // An unplugged source stays chosen through automatic re-runs; only asking again replaces it.
    if (selected_ && !present && !explicitRequest)
        return;
    if (!autoPick_)
        return;
    if (selectionIsManual_ && present)
        return;
    const auto pick = SourceRanker::automaticPick(sources_);
    selectSource(pick ? std::optional<SourceRef>(pick->observation.ref) : std::nullopt, false);
}

void AppModel::selectSource(std::optional<SourceRef> source, bool manual) {
    // Compared before the new value is stored, so the meter restarts only for a different source,
    // and only while it has users.
    const bool same = source == selected_;
    setSelected(std::move(source));
    setSelectionIsManual(manual);
    if (selected_) {
        // A name made up for a source nobody has seen would replace the last real one.
        const std::string name = sourceName();
        // The name is kept only for a source that detection saw, or while a take is running.
        if (name != lastKnownName_ && (selectedSource() || recorder_))
            setLastKnownName(name);
    }
    if (!same && meterUsers_ > 0)
        startMeter();
}

void AppModel::rememberChoice(const SourceRef& source) {
    selectSource(source, true);
    changeMemory([&](SourceMemory& memory) { memory.remember(source, detectedGear_); });
    runPreflight(std::nullopt);
}

bool AppModel::isPresent(const SourceRef& source) const {
    // Any kind other than a device is looked up as a process.
    if (source.kind == SourceRef::Kind::device)
        return services_.audio->device(source.id).has_value();
    return services_.audio->process(source.id).has_value();
}

std::int64_t AppModel::sourceChannelCount() const {
    if (!selected_)
        return 0;
    // An application's count comes from the meter's capture, and is 0 while no meter is open.
    if (selected_->kind == SourceRef::Kind::app)
        return meter_ ? meter_->device().inputChannels : 0;
    const auto device = services_.audio->device(selected_->id);
    return device ? device->inputChannels : 0;
}

std::int64_t AppModel::selectedFirstChannel() const {
    if (!selected_)
        return 1;
    const auto found = firstChannel_.find(selected_->id);
    // Defaults to 1. channelPair treats 1 or less as no pair, so the capture then opens without a
    // channel list.
    return found == firstChannel_.end() ? 1 : found->second;
}

void AppModel::setFirstChannel(std::int64_t first) {
    if (!selected_)
        return;
    // The map is copied and replaced whole, and all of it is persisted. The meter restarts so that
    // it hears the new channel pair.
    auto channels = firstChannel_;
    channels[selected_->id] = first;
    setFirstChannel(std::move(channels));
    persist(firstChannelKey, dictionaryOf(firstChannel_));
    if (meterUsers_ > 0)
        startMeter();
}

} // namespace tolvane
