#pragma once

#include "model/AppModel.h"
#include "model/ports/DesktopServices.h"
#include "ui/settings/SettingsContent.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tolvane {

/** What the pane's actions reach besides the model: the desktop, and the windows by identifier. */
struct SettingsHost {
    std::shared_ptr<DesktopServices> desktop;
    /** Opens or raises the window with this identifier ("guide"). */
    std::function<void(const std::string&)> openWindow;
};

/**
    What each control of the pane does to the model, written at once: there is no apply step.
    Called on the model's executor with the control's new value; a value for a row of another kind
    is ignored.
*/
namespace SettingsActions {

void setSwitch(AppModel& model, SettingsItem item, bool on);
/** `segment` indexes the row's segments, as SettingsContent lists them. */
void pickSegment(AppModel& model, SettingsItem item, std::size_t segment);
void editText(AppModel& model, SettingsItem item, std::string text);
void press(AppModel& model, SettingsAction action, const SettingsHost& host);

} // namespace SettingsActions
} // namespace tolvane
