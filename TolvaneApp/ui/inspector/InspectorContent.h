#pragma once

#include "capture/CaptureStats.h"
#include "sources/RankedSource.h"
#include "sources/SourceRef.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

/**
    What the inspector's deck face says, as plain values: the source rows, the channel pairs on
    offer, the detect button's title and the running take's statistics. Numbers are written the
    same in every locale. Pure.
*/
namespace InspectorContent {

/** One detected source: its name (after "✓ " when it is the chosen one) and its reasons joined. */
struct SourceRow {
    SourceRef ref;
    QString name;
    bool selected = false;
    QString reasons; ///< empty: no second line
    bool operator==(const SourceRow&) const = default;
};

/** Best first, as detected; nothing is selected while no source is chosen. */
std::vector<SourceRow> sourceRows(const std::vector<RankedSource>& sources,
                                  const std::optional<SourceRef>& selected);

/** One choice of the channel picker: its first channel (1-based) and "1 and 2". */
struct ChannelOption {
    std::int64_t first = 1;
    QString label;
    bool operator==(const ChannelOption&) const = default;
};

/**
    The odd first channels below `channelCount` (5 gives 1 and 3); none below 3 channels, where
    there is no choice to make.
*/
std::vector<ChannelOption> channelOptions(std::int64_t channelCount);

/** "Listening…" while a detection runs, else "Detect Again". */
QString detectTitle(bool detecting);

/** One line of "This take": its label and its value. */
struct StatsRow {
    QString label;
    QString value;
    bool operator==(const StatsRow&) const = default;
};

/**
    Audio recorded, frames lost in gaps ("nothing" without gaps, whatever the lost-frames counter
    says), failed disk writes, the clock's drift against the host in percent, and the highest peak
    in dB. A rate or host span of 0 reads as 0:00:00 and +0.0000% rather than failing.
*/
std::vector<StatsRow> statsRows(const CaptureStats& stats);

} // namespace InspectorContent
} // namespace tolvane
