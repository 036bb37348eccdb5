#pragma once

#include "ui/platform/InputClock.h"

#include <functional>

namespace tolvane {

class HotkeyService;

/**
    The start/stop hot key, registered for as long as the object lives. The action is one for the
    whole process: each new GlobalHotkey replaces it for every object, and ending one gives back
    only its own registration. A registration the desktop refuses is not reported (the setting's
    row says so): the key then simply does nothing.

    GUI thread only; the service must outlive the object. Not copyable.
*/
class GlobalHotkey {
public:
    /** `action` is told the press's moment as the service knows it. */
    GlobalHotkey(HotkeyService& service, std::function<void(InputMoment)> action);
    ~GlobalHotkey();
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    bool registered() const { return registered_; }

private:
    HotkeyService& service_;
    bool registered_ = false;
};

} // namespace tolvane
