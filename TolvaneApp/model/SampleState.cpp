// The sample state: the members of AppModel that fill a model with believable made-up data for
// the snapshots, with no real source, recorder or user data behind it.

#include "model/AppModel.h"

#include "recorder/Preflight.h"
#include "sources/SourceRanker.h"

#include <cmath>

namespace tolvane {
namespace {

constexpr const char* interfaceID = "sample-interface";
constexpr const char* interfaceName = "USB Audio Interface";
constexpr float interfacePeak = -8.0f;
// The number of slices asked of computeOverview for each listed take in loadSampleTakes.
constexpr std::int64_t overviewSlices = 600;

// Two observations, the device first: sampleModel selects observations.front(), so the interface
// is the chosen source, while the application sits at -60 dB with nothing heard.
std::vector<SourceObservation> sampleObservations() {
    SourceObservation interface;
    interface.ref = SourceRef::device(interfaceID);
    interface.name = interfaceName;
    interface.transport = "USB";
    interface.channels = 2;
    interface.peakDB = interfacePeak;
    interface.inputTerminal = "line";

    SourceObservation djApp;
    djApp.ref = SourceRef::app("com.algoriddim.djay-iphone-free");
    djApp.name = "djay Pro";
    djApp.channels = 2;
    djApp.peakDB = -60.0f;
    djApp.isKnownDJApp = true;
    return {interface, djApp};
}

// With silent, peakDB stays unset, so Preflight::run gets no level to judge. The byte rate is
// 48000 Hz × 6 bytes for a two-channel 24-bit frame = 288000.
PreflightInput sampleInput(bool silent) {
    PreflightInput input;
    input.sourceName = interfaceName;
    input.sourcePresent = true;
    input.sampleRate = 48000;
    if (!silent)
        input.peakDB = interfacePeak;
    // 412000000000 / 288000 ≈ 1430556 seconds, about 397 hours of room, so free space raises no
    // finding.
    input.freeBytes = 412000000000;
    input.bytesPerSecond = 288000;
    return input;
}

/** The floor for the first 120 values, then a peak every 14 values that decays, on a slow wave. */
std::vector<float> sampleHistory(std::vector<float> history) {
    // A history shorter than 121 values comes back unchanged. In each 14-value cycle the level
    // starts at 9 − 16 = −7 and decays to about 9·e^(−52/14) − 16 ≈ −15.8 by j % 14 = 13, and the
    // sine adds up to ±2 on top.
    for (std::size_t j = 120; j < history.size(); ++j) {
        const double index = static_cast<double>(j);
        auto level = static_cast<float>(9 * std::exp(-4 * static_cast<double>(j % 14) / 14) - 16 +
                                        2 * std::sin(index / 23));
        // 49 values, 471 through 519, are raised 5 dB above the pattern.
        if (j >= 471 && j <= 519)
            level += 5;
        history[j] = level;
    }
    return history;
}

} // namespace

std::shared_ptr<AppModel> AppModel::sampleModel(Services services, Executor& executor, Clock& clock,
                                                bool advanced, bool silent) {
    auto model = make(std::move(services), executor, clock);
    // First, so that nothing below is stored.
    model->setIsSample(true);
    model->setDidSetup(true);
    model->setIsAdvanced(advanced);
    const auto observations = sampleObservations();
    // Ranked with no remembered choice.
    model->setSources(SourceRanker::rank(observations, std::nullopt));
    model->setSelected(observations.front().ref);
    model->setFindings(Preflight::run(sampleInput(silent)));
    // A silent model keeps the levels and history that make() gave it.
    if (silent)
        return model;
    model->setLevels({-8.2f, -9.6f, -6.4f, -7.1f, false});
    // Passing a copy of history_ keeps its length, so the pattern fills as many values as the live
    // history holds.
    model->setHistory(sampleHistory(model->history_));
    return model;
}

// The playback levels and history copy the current meter's, so sampleModel without silent should
// have filled those first.
void AppModel::showSamplePlayback() {
    const Take take{"/tmp/Tolvane 2026-09-19 21.04.caf", clock_.now(), 562000000, 1954, 48000, 2};
    setTakes({take});
    setPlaying(take);
    setPlaybackLength(take.seconds);
    setPlaybackPosition(760.3);
    setPlaybackLevels(levels_);
    setPlaybackHistory(history_);
}

// Reads the real take files in the folder. Each overview is computed here, one after another, so a
// long list holds up the caller.
void AppModel::loadSampleTakes(const std::filesystem::path& folder, bool playing) {
    setTakes(services_.takes->list(folder, std::nullopt));
    std::map<std::filesystem::path, TakeOverview> overviews;
    for (const auto& take : takes_) {
        try {
            overviews.emplace(take.url, services_.takes->computeOverview(take.url, overviewSlices));
        } catch (const std::exception&) {
            // Left without an overview, as a take whose file cannot be read.
        }
    }
    setOverviews(std::move(overviews));
    // The first listed take is played, paused at 40 % of its length: for a take of 1000 seconds,
    // at 400.
    if (playing && !takes_.empty()) {
        const Take newest = takes_.front();
        setPlaying(newest);
        setPlaybackLength(newest.seconds);
        setPlaybackPosition(0.4 * newest.seconds);
    }
}

} // namespace tolvane
