/*
 * Checks the pure mapping from a SourceMenuInput to the SourceMenuContent a source menu shows: its
 * label, entries, empty text, channel pairs, caption, enabled flag and help text, and separately
 * the channelPairs function that lists which input pairs can be offered. The helpers build ranked
 * sources with only a reference, a name and reasons set, and reduce channel pairs to their first
 * channels so that each case compares plain integer lists.
 */
#include "ui/sources/SourceMenuContent.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

// Only the reference, the name and the reasons are filled in; every other field of RankedSource
// keeps its default, so the mapping under test must not depend on them.
RankedSource source(SourceRef ref, std::string name, std::vector<std::string> reasons) {
    RankedSource ranked;
    ranked.observation.ref = std::move(ref);
    ranked.observation.name = std::move(name);
    ranked.reasons = std::move(reasons);
    return ranked;
}

// A pair is identified by its first channel: the pairs for 8 inputs become {1, 3, 5, 7}, which
// keeps the table's expectations short.
std::vector<std::int64_t> firsts(const std::vector<ChannelPair>& pairs) {
    std::vector<std::int64_t> found;
    for (const ChannelPair& pair : pairs)
        found.push_back(pair.first);
    return found;
}

TEST(SourceMenuContent, EntriesCaptionAndStateForTheSourceLists) {
    const SourceRef mixer = SourceRef::device("usb-mixer");
    const SourceRef interface = SourceRef::device("usb-8in");
    const SourceRef djApp = SourceRef::app("org.mixxx.Mixxx");
    const SourceRef player = SourceRef::app("org.videolan.vlc");
    const std::vector<RankedSource> oneDevice{source(mixer, "DJM-450", {"USB", "signal at -9 dB"})};
    const std::vector<RankedSource> manyInputs{source(interface, "Scarlett 18i8", {"USB"})};
    const std::vector<RankedSource> applications{source(djApp, "Mixxx", {"DJ app", "playing"}),
                                                 source(player, "VLC", {})};
    // One row per menu state; the inputs are given positionally in SourceMenuInput's declaration
    // order, and the expected entries join each source's reasons with ", " into the entry's third
    // field.
    const struct {
        const char* name;
        SourceMenuInput input;
        std::vector<SourceMenuEntry> entries;
        bool empty;
        std::vector<std::int64_t> pairs;
        const char* caption;
        bool enabled;
    } cases[] = {
        {"none", {{}, false, false, false, false, "No source"}, {}, true, {}, "Open the setup guide", true},
        {"one device",
         {oneDevice, false, false, true, false, "DJM-450", 2},
         {{mixer, "DJM-450", "USB, signal at -9 dB"}},
         false,
         {},
         "Picked automatically",
         true},
        {"many inputs chosen by hand",
         {manyInputs, false, false, true, true, "Scarlett 18i8", 8, 3},
         {{interface, "Scarlett 18i8", "USB"}},
         false,
         {1, 3, 5, 7},
         "Your choice",
         true},
        {"applications",
         {applications, false, false, true, false, "Mixxx", 2},
         {{djApp, "Mixxx", "DJ app, playing"}, {player, "VLC", ""}},
         false,
         {},
         "Picked automatically",
         true},
        {"a running take",
         {oneDevice, true, false, true, true, "DJM-450", 2},
         {{mixer, "DJM-450", "USB, signal at -9 dB"}},
         false,
         {},
         "Recording from this source",
         false},
        {"a detection with a source chosen",
         {oneDevice, false, true, true, true, "DJM-450", 2},
         {{mixer, "DJM-450", "USB, signal at -9 dB"}},
         false,
         {},
         "Listening\u2026",
         true},
    };
    // Each case checks every output field. The help text is expected to depend on the enabled flag
    // alone: "Choose where the mix comes from" when enabled, and the fixed-source text otherwise.
    for (const auto& each : cases) {
        const SourceMenuContent content = SourceMenuContent::of(each.input);
        EXPECT_EQ(content.label, QString::fromStdString(each.input.sourceName)) << each.name;
        EXPECT_EQ(content.entries, each.entries) << each.name;
        EXPECT_EQ(content.emptyText.has_value(), each.empty) << each.name;
        EXPECT_EQ(firsts(content.channelPairs), each.pairs) << each.name;
        EXPECT_EQ(content.caption, QString::fromUtf8(each.caption)) << each.name;
        EXPECT_EQ(content.enabled, each.enabled) << each.name;
        EXPECT_EQ(content.help,
                  each.enabled ? "Choose where the mix comes from" : "The source is fixed while a take runs")
            << each.name;
    }
    // A default input yields the placeholder "No source found" as its empty text. The label, by
    // contrast, always repeats the input's source name, which is "No source" in the first case.
    EXPECT_EQ(SourceMenuContent::of({}).emptyText, "No source found");
}

// For channelPairs(n, chosen), the expected firsts step by two and never let an odd last input
// stand alone. 3 inputs give only {1}, so input 3 is never offered. 5 inputs give {1, 3}. With 0
// or 2 inputs there is nothing to choose, so no pairs are given.
TEST(SourceMenuContent, ChannelPairsNeverOfferTheOddLastInputAlone) {
    const struct {
        std::int64_t channels;
        std::vector<std::int64_t> firsts;
    } cases[] = {{0, {}}, {2, {}}, {3, {1}}, {4, {1, 3}}, {5, {1, 3}}, {6, {1, 3, 5}}, {8, {1, 3, 5, 7}}};
    for (const auto& [channels, expected] : cases)
        EXPECT_EQ(firsts(channelPairs(channels, 1)), expected) << channels;

    // With 8 inputs and first channel 5, the pairs are "1 and 2" through "7 and 8". The pair
    // starting at 5 is index 2, so only that one is marked chosen.
    const auto pairs = channelPairs(8, 5);
    EXPECT_EQ(pairs[0].title, "1 and 2");
    EXPECT_EQ(pairs[3].title, "7 and 8");
    EXPECT_FALSE(pairs[0].chosen);
    EXPECT_TRUE(pairs[2].chosen);
}

} // namespace
} // namespace tolvane
