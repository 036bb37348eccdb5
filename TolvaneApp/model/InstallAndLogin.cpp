/*
 * Turns Open at Login on or off through the LoginItem service. Registering is refused while the
 * app runs from a temporary install location. Failures are shown as errors. Either way the
 * system's status is then read back, and opensAtLogin_ changes, with a notification, only when
 * that status differs.
 */
#include "model/AppModel.h"

#include "platform/desktop/InstallLocation.h"
#include "platform/files/XdgFolders.h"

#include <exception>
#include <string>

namespace tolvane {
namespace {

constexpr const char* moveFirst = "Move Tolvane to ~/Applications first, then turn on Open at Login.";
constexpr const char* loginItemFailed = "Linux did not change the autostart entry: ";

} // namespace

void AppModel::setOpensAtLogin(bool on) {
    LoginItem& loginItem = *services_.loginItem;
    // A thrown failure is shown, yet the status is still read back below, so the flag follows the
    // system rather than the request.
    try {
        if (!on)
            loginItem.unregisterItem();
        else if (InstallLocation::of(services_.app->bundlePath(), XdgFolders::home()).isTemporary())
            showError(moveFirst);
        else
            loginItem.registerItem();
    } catch (const std::exception& failure) {
        showError(loginItemFailed + std::string(failure.what()));
    }
    // The system's status is the truth: one that awaits the user's approval counts as off.
    const bool enabled = loginItem.status() == LoginItem::Status::enabled;
    // Observers hear of opensAtLogin only on a real change.
    if (enabled != opensAtLogin_) {
        opensAtLogin_ = enabled;
        notify(Field::opensAtLogin);
    }
}

} // namespace tolvane
