#pragma once

#include "model/AppModel.h"
#include "model/ports/DesktopServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolvane {

class Clock;
class Executor;
class ModelBridge;
class MotionPreference;

/**
    What the main window and the views inside it are given by the application: the bridge to the
    one model (and the model itself, which the controls hold), the desktop services for files and
    pages, a way to open another window by its identifier ("guide"), the clock the deck moves by,
    the model's executor (the guide's detection loop runs on it), the desktop's reduce-motion
    preference (none: the desktop asks for no less motion) and the build's version for the settings
    ("dev" or none for a build without one), and whether the desktop let the global hot key be
    registered (none: it did; a layout made later asks again). The bridge, clock, executor and preference must
    outlive every view given them.
*/
struct WindowHost {
    ModelBridge* bridge = nullptr;
    std::shared_ptr<AppModel> model;
    std::shared_ptr<DesktopServices> desktop;
    std::function<void(const std::string&)> openWindow;
    const Clock* clock = nullptr;
    MotionPreference* motion = nullptr;
    Executor* executor = nullptr;
    std::optional<std::string> version;
    std::function<bool()> hotkeyAvailable;
};

} // namespace tolvane
