#pragma once

#include "sources/RankedSource.h"

#include <optional>
#include <vector>

namespace tolvane {

/**
    Orders the sources of a listening pass for the source menu and decides which one may be taken
    without asking. Cabled line-level stereo inputs and playing DJ apps come first; the user's own
    choice for the connected gear outranks everything. Pure functions; any thread may call them.
*/
namespace SourceRanker {

/**
    Scores every observation and returns those worth showing (score of at least 1, and the remembered
    source whatever its score), best first; equal scores in name order, then in input order.
*/
std::vector<RankedSource> rank(const std::vector<SourceObservation>& observations,
                               const std::optional<SourceRef>& remembered);

/**
    The first ranked entry that is safe to record without the user: a known DJ app, or a device that
    is neither a microphone nor a timecode input, where a virtual device must also be heard. Nothing
    when no entry qualifies.
*/
std::optional<RankedSource> automaticPick(const std::vector<RankedSource>& ranked);

} // namespace SourceRanker
} // namespace tolvane
