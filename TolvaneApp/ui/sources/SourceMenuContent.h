#pragma once

#include "sources/RankedSource.h"
#include "sources/SourceRef.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

class AppModel;

/** What the source menu is drawn from: the model's fields, read in one place. A plain value. */
struct SourceMenuInput {
    std::vector<RankedSource> sources;
    bool recording = false;
    bool detecting = false;
    bool hasSelection = false;
    bool selectionIsManual = false;
    std::string sourceName;
    std::int64_t channelCount = 0;
    std::int64_t firstChannel = 1;

    static SourceMenuInput of(const AppModel& model);
};

/** One pair of input channels the menu offers, named by its first channel (1-based). */
struct ChannelPair {
    std::int64_t first = 1;
    QString title; ///< "3 and 4"
    bool chosen = false;

    bool operator==(const ChannelPair&) const = default;
};

/** One detected source in the menu: its name, and the reasons for its place as a second line. */
struct SourceMenuEntry {
    SourceRef ref;
    QString title;
    QString detail; ///< the reasons joined by ", "; empty when there are none

    bool operator==(const SourceMenuEntry&) const = default;
};

/**
    The source menu, worked out from its input: the label and caption, whether it opens (not while
    a take runs) with the help text saying why, the detected sources best first (or the inert text
    "No source found"), the channel pairs of an input with three channels or more, and the two
    commands that always end it. A plain value; of() is a pure function.
*/
struct SourceMenuContent {
    QString label;
    QString caption;
    bool enabled = true;
    QString help;
    std::vector<SourceMenuEntry> entries;
    std::optional<QString> emptyText;
    std::vector<ChannelPair> channelPairs; ///< empty: no "Channels" list

    static SourceMenuContent of(const SourceMenuInput& input);

    bool operator==(const SourceMenuContent&) const = default;
};

/** The caption under the source name: "Listening…", "Recording from this source", … */
QString sourceCaption(const SourceMenuInput& input);

/** The pairs 1 and 2, 3 and 4, … below `channelCount`: never the odd last input alone. */
std::vector<ChannelPair> channelPairs(std::int64_t channelCount, std::int64_t chosenFirst);

} // namespace tolvane
