/*
 * Makes the tray's decisions without widgets: the panel key's action, where a playing take comes
 * before a missing source, and the tray symbol and tooltip, where a running take comes before a
 * pending message.
 */
#include "ui/tray/PanelLogic.h"

#include <variant>

namespace tolvane::PanelLogic {

KeyAction keyAction(bool takeOnDeck, const DeckState& state) {
    if (takeOnDeck)
        return KeyAction::stopPlayback;
    if (std::holds_alternative<DeckState::NoSource>(state.value))
        return KeyAction::openSetup;
    return KeyAction::toggleTake;
}

TrayLook trayLook(bool takeRunning, const std::string& elapsed, const std::optional<std::string>& message) {
    if (takeRunning)
        return {Symbol::stopCircleFill, "Tolvane: recording " + elapsed};
    if (message)
        return {Symbol::exclamationmarkCircle, "Tolvane: " + *message};
    return {Symbol::recordCircle, "Tolvane"};
}

} // namespace tolvane::PanelLogic
