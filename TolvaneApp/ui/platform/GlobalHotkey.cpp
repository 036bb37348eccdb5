#include "ui/platform/GlobalHotkey.h"

#include "ui/platform/HotkeyService.h"

namespace tolvane {
namespace {

std::function<void()>& processAction() {
    static std::function<void()> action;
    return action;
}

} // namespace

GlobalHotkey::GlobalHotkey(HotkeyService& service, std::function<void()> action) : service_(service) {
    processAction() = std::move(action);
    service_.onPressed = [] {
        // A copy: the action may replace itself by making a new hot key.
        if (const auto action = processAction())
            action();
    };
    registered_ = service_.grab();
}

GlobalHotkey::~GlobalHotkey() {
    if (registered_)
        service_.ungrab();
}

} // namespace tolvane
