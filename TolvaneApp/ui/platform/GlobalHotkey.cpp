#include "ui/platform/GlobalHotkey.h"

#include "ui/platform/HotkeyService.h"

namespace tolvane {
namespace {

std::function<void(InputMoment)>& processAction() {
    static std::function<void(InputMoment)> action;
    return action;
}

} // namespace

GlobalHotkey::GlobalHotkey(HotkeyService& service, std::function<void(InputMoment)> action)
    : service_(service) {
    processAction() = std::move(action);
    service_.onPressed = [](InputMoment at) {
        // A copy: the action may replace itself by making a new hot key.
        if (const auto action = processAction())
            action(at);
    };
    registered_ = service_.grab();
}

GlobalHotkey::~GlobalHotkey() {
    if (registered_)
        service_.ungrab();
}

} // namespace tolvane
