/*
 * Listens briefly to every input device to find which ones carry sound. The constructor opens and
 * starts a capture on each listenable device and asks the executor to call finish() after
 * `seconds`. finish() stops each capture and turns its peak and steady-tone stats into
 * observations. It then adds the skipped devices without levels and the applications worth
 * offering, in that order, and hands the whole list to `done`. `finished_` is set just before that
 * hand-off.
 */
#include "model/ListeningPass.h"

#include "sources/KnownDJApps.h"
#include "support/Decibels.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tolvane {
namespace {

// A device whose transport equals one of these strings is never opened, yet it is still listed
// without levels.
constexpr std::array<std::string_view, 3> wirelessTransports{"bluetooth", "continuity", "airplay"};

SourceObservation observationOf(const AudioDevice& device) {
    SourceObservation observation;
    observation.ref = SourceRef::device(device.uid);
    observation.name = device.name;
    observation.transport = device.transport;
    observation.channels = device.inputChannels;
    observation.inputTerminal = device.inputTerminal;
    return observation;
}

} // namespace

ListeningPass::ListeningPass(Executor& executor, CaptureFactory& captures, AudioCatalogue& catalogue,
                             std::string ownBundleID, const std::vector<AudioDevice>& devices, Done done)
    : catalogue_(catalogue), ownBundleID_(std::move(ownBundleID)), done_(std::move(done)) {
    for (const auto& device : devices) {
        if (!isListenable(device)) {
            skipped_.push_back(device);
            continue;
        }
        try {
            auto capture = captures.openDevice(device.uid, std::nullopt, std::nullopt, TakeFormat::caf);
            capture->start();
            listened_.push_back({device, std::move(capture)});
        } catch (const std::exception&) {
            // A device that will not open is not offered: the user could not record from it either.
        }
    }
    // finish() runs once, from the executor, when the delay ends.
    wait_ = executor.postAfter(seconds, [this] { finish(); });
}

ListeningPass::~ListeningPass() = default;

bool ListeningPass::isListenable(const AudioDevice& device) {
    return std::find(wirelessTransports.begin(), wirelessTransports.end(), device.transport) ==
           wirelessTransports.end();
}

void ListeningPass::finish() {
    std::vector<SourceObservation> observations;
    for (auto& [device, capture] : listened_) {
        // Stopping gives the stats. A capture that reported no steady-tone result counts as having
        // no steady tone.
        const CaptureStats stats = capture->stop();
        auto observation = observationOf(device);
        observation.peakDB = decibels(stats.peak);
        observation.steadyTone = stats.steadyTone.value_or(false);
        observations.push_back(std::move(observation));
    }
    // Drops the stopped captures.
    listened_.clear();
    for (const auto& device : skipped_)
        observations.push_back(observationOf(device));
    for (auto& application : applications())
        observations.push_back(std::move(application));
    // The owner may end this pass from inside `done`: nothing of it is touched after the call.
    finished_ = true;
    // The callable is moved into a local so that it stays alive while it runs, even if the pass is
    // destroyed from inside it.
    const Done done = std::move(done_);
    done(std::move(observations));
}

std::vector<SourceObservation> ListeningPass::applications() {
    // The known-app prefixes are fetched once per pass rather than per process.
    const auto prefixes = KnownDJApps::prefixes();
    std::vector<SourceObservation> observations;
    for (const auto& process : catalogue_.processes()) {
        // Processes without a bundle ID, and this app itself, are never offered.
        if (!process.bundleID || *process.bundleID == ownBundleID_)
            continue;
        const bool known = KnownDJApps::contains(*process.bundleID, prefixes);
        // A known DJ app is offered even while silent. Any other app is offered only while it is
        // playing.
        if (!known && !process.isPlaying)
            continue;
        SourceObservation observation;
        observation.ref = SourceRef::app(*process.bundleID);
        observation.name = process.name;
        // Applications always report two channels and carry no peak level.
        observation.channels = 2;
        observation.isKnownDJApp = known;
        observation.isPlaying = process.isPlaying;
        observations.push_back(std::move(observation));
    }
    return observations;
}

} // namespace tolvane
