#include "ui/platform/MoveOffer.h"

#include "platform/desktop/AppImageMove.h"
#include "platform/desktop/InstallLocation.h"
#include "support/Preferences.h"

#include <exception>

namespace tolvane {

Prompts::Alert MoveOffer::offer() {
    return {.message = "Move Tolvane to Applications?",
            .informative =
                "Tolvane is running from the AppImage. In Applications it keeps working after the image is "
                "ejected, and Open at Login can find it.",
            .buttons = {"Move to Applications", "Not Now"},
            .textField = std::nullopt,
            .suppression = "Do not ask again"};
}

bool MoveOffer::run(const Context& context, bool takeRunning) {
    if (takeRunning || !InstallLocation::offersMove(context.appImage, context.home) ||
        (context.preferences != nullptr && context.preferences->lenientBoolean(neverOffer)))
        return false;
    const auto answer = context.ask(offer());
    if (answer.suppressed && context.preferences != nullptr)
        context.preferences->set(neverOffer, PreferenceValue(true));
    if (answer.button != 0)
        return false;

    std::filesystem::path destination;
    try {
        destination = AppImageMove::install(*context.appImage,
                                            InstallLocation::destination(*context.appImage, context.home),
                                            context.recorderRunning);
    } catch (const std::exception& failure) {
        context.ask(
            {.message = "Tolvane could not move itself",
             .informative = std::string(failure.what()) +
                            "\n\nDrag Tolvane from the AppImage into Applications, then open it from there.",
             .buttons = {"OK"},
             .textField = std::nullopt});
        return false;
    }
    try {
        AppImageMove::updateDesktopEntries(destination);
    } catch (const std::exception&) {
        // The copy runs without its menu entry; the next "Open at Login" writes the login item.
    }
    try {
        AppImageMove::relaunch(context.self, destination);
    } catch (const std::exception&) {
        context.ask({.message = "Tolvane is in Applications",
                     .informative = "Quit this copy and open Tolvane from Applications.",
                     .buttons = {"OK"},
                     .textField = std::nullopt});
        return false;
    }
    context.quit();
    return true;
}

} // namespace tolvane
