#pragma once

#include "model/DeckState.h"
#include "ui/paint/Symbols.h"

#include <optional>
#include <string>

namespace tolvane {

/**
    What the tray icon and its popup panel decide, free of widgets: what the panel's key does, and
    the icon with its tooltip, which carries the elapsed time on Linux because a tray shows no text
    beside its icon.
*/
namespace PanelLogic {

enum class KeyAction {
    stopPlayback, ///< a take is on the deck: the key ends its playback
    openSetup,    ///< nothing to record from: the key opens the setup window
    toggleTake,   ///< record, or stop the take
};

KeyAction keyAction(bool takeOnDeck, const DeckState& state);

struct TrayLook {
    Symbol symbol;
    std::string tooltip;
    bool operator==(const TrayLook&) const = default;
};

/** While a take runs its elapsed time wins over a pending message. */
TrayLook trayLook(bool takeRunning, const std::string& elapsed, const std::optional<std::string>& message);

} // namespace PanelLogic
} // namespace tolvane
