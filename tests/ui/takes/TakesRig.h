#pragma once

#include "fixtures/model/ModelRig.h"
#include "support/Iso8601.h"
#include "support/TimeZone.h"
#include "takes/Take.h"
#include "ui/controls/LocalDates.h"

#include <QCoreApplication>

#include <string>

namespace tolvane::test {

/** A take file that the rig's player factory can open, made at an ISO 8601 date. */
inline Take arrangedTake(ModelRig& rig, const std::string& path, const char* created = "2026-09-19T21:04:00Z",
                         double seconds = 1954) {
    rig.players->files[path] = FakePlayerFactory::File{seconds};
    Take take;
    take.url = path;
    take.created = *Iso8601::parse(created);
    take.bytes = 562000000;
    take.seconds = seconds;
    take.sampleRate = 48000;
    take.channels = 2;
    return take;
}

/** A 600-slice overview, `clips` of its slices clipped. */
inline TakeOverview overviewWith(std::vector<std::int64_t> clips = {}, std::int64_t clippedSamples = 0) {
    TakeOverview overview;
    for (int i = 0; i < 600; ++i)
        overview.peaks.push_back(0.35f + 0.3f * static_cast<float>((i * 37) % 17) / 17);
    overview.clips = std::move(clips);
    overview.clippedSamples = clippedSamples;
    return overview;
}

/** Lets the event loop run what the views queued: their refreshes after model changes, layouts, paints. */
inline void settleEvents() {
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

/** UTC in English (United States), whatever the environment's locale. */
inline const DateStyle& utc() {
    static const DateStyle style{TimeZone::utc(), DateLocale::named("en_US")};
    return style;
}

} // namespace tolvane::test
