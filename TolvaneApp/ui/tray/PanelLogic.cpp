#include "ui/tray/PanelLogic.h"

#include <variant>

namespace tolvane::PanelLogic {
namespace {

template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

} // namespace

KeyAction keyAction(bool takeOnDeck, const DeckState& state) {
    if (takeOnDeck)
        return KeyAction::stopPlayback;
    if (std::holds_alternative<DeckState::NoSource>(state.value))
        return KeyAction::openSetup;
    return KeyAction::toggleTake;
}

std::string caption(const DeckState& state) {
    return std::visit(Overloaded{
                          [](const DeckState::Recording&) { return std::string("REC"); },
                          [](const DeckState::Playing& playing) {
                              return std::string(playing.paused ? "PAUSED" : "PLAYBACK");
                          },
                          [](const DeckState::NoSource&) { return std::string("SETUP"); },
                          [](const DeckState::Listening&) { return std::string("LISTENING"); },
                          [](const DeckState::Ready&) { return std::string("READY"); },
                          [](const DeckState::Starting&) { return std::string("STARTING"); },
                      },
                      state.value);
}

TrayLook trayLook(bool takeRunning, const std::string& elapsed, const std::optional<std::string>& message) {
    if (takeRunning)
        return {Symbol::stopCircleFill, "Tolvane: recording " + elapsed};
    if (message)
        return {Symbol::exclamationmarkCircle, "Tolvane: " + *message};
    return {Symbol::recordCircle, "Tolvane"};
}

} // namespace tolvane::PanelLogic
