#pragma once

#include <QString>

#include <vector>

namespace tolvane {

/** One frameless mode key as it shows now: its title, whether it names the current mode, its help. */
struct ModeKeyFace {
    enum class Press { setup, takes, simple, advanced, deck, settings };

    Press press;
    QString title;
    bool selected = false;
    QString help; ///< empty: none

    bool operator==(const ModeKeyFace&) const = default;
};

/**
    The mode keys of the main window's header (SETUP, TAKES, then SIMPLE and ADVANCED at the far
    side) and of the inspector (DECK, SETTINGS). SETUP is never selected; SIMPLE and ADVANCED are
    selected only while the takes page is not shown. Pure.
*/
namespace ModeKeys {

/** The header's keys, in order; `leading` of them sit at the leading side, the rest at the trailing. */
std::vector<ModeKeyFace> header(bool showsTakes, bool isAdvanced);
constexpr std::size_t headerLeading = 2;

std::vector<ModeKeyFace> inspector(bool showsSettings);

} // namespace ModeKeys
} // namespace tolvane
