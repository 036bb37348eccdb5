// Preflight findings: the members of AppModel that gather what the checks before a take need.

#include "model/AppModel.h"

#include "recorder/Preflight.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

/** What an application is assumed to play at while no meter reads its tap's rate. */
constexpr double assumedApplicationRate = 48000;
/** One frame of a two-channel 24-bit take. */
constexpr std::int64_t bytesPerFrame = 6;

/** The whole hertz of a rate; what no device reports (NaN, infinities, beyond any take) counts as 0. */
std::int64_t wholeHertz(double rate) {
    if (!std::isfinite(rate) || rate < 0 || rate > 1e12)
        return 0;
    return static_cast<std::int64_t>(rate);
}

} // namespace

void AppModel::runPreflight(std::optional<float> peakDB) {
    const bool isApp = selected_ && selected_->kind == SourceRef::Kind::app;
    // An application is heard through its tap, which needs no microphone access.
    if (!microphoneAllowed_ && !isApp) {
        setFindings({Preflight::microphoneDenied()});
        return;
    }
    if (!selected_) {
        std::vector<std::string> devices;
        for (const auto& source : sources_)
            if (source.observation.ref.kind == SourceRef::Kind::device)
                devices.push_back(source.observation.name);
        setFindings(Preflight::noSource(devices));
        return;
    }

    PreflightInput input;
    input.sourceName = sourceName();
    input.sourceIsApp = isApp;
    if (isApp) {
        input.sourcePresent = services_.audio->process(selected_->id).has_value();
        input.sampleRate = meter_ ? meter_->sampleRate() : assumedApplicationRate;
    } else {
        const auto device = services_.audio->device(selected_->id);
        input.sourcePresent = device.has_value();
        input.sampleRate = device ? device->sampleRate : 0;
        input.lastSampleRate = memory_.lastRate(*selected_);
    }
    if (peakDB)
        input.peakDB = peakDB;
    else if (const auto* heard = selectedSource())
        input.peakDB = heard->observation.peakDB;

    // A takes folder that is not made yet is measured on the nearest folder above it that is.
    auto location = takesFolder_.lexically_normal();
    while (!services_.volumes->exists(location) && location != location.parent_path())
        location = location.parent_path();
    if (const auto capacity = services_.volumes->capacity(location)) {
        const std::int64_t important = capacity->importantUsage.value_or(0);
        input.freeBytes = capacity->available ? std::max(important, *capacity->available)
                                              : std::max<std::int64_t>(important, 0);
    }
    input.bytesPerSecond = wholeHertz(input.sampleRate) * bytesPerFrame;
    input.missingVolume = missingTakesVolume();
    setFindings(Preflight::run(input));
}

std::optional<std::string> AppModel::missingTakesVolume() const {
    return services_.volumes->missingVolume(takesFolder_);
}

} // namespace tolvane
