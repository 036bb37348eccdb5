/*
 * Runs the offer to move an AppImage into ~/Applications. It decides whether to ask, asks, copies
 * the image through the context's offThread, writes desktop entries, relaunches the copy and
 * quits. Each failure along the way ends in an alert or a quiet fallback, with run returning false
 * so the application goes on. failureText turns a move's system error about the destination folder
 * into the user's words through a table of known errors.
 */
#include "ui/platform/MoveOffer.h"

#include "model/ApplicationIcon.h"
#include "platform/desktop/AppImageMove.h"
#include "platform/desktop/InstallLocation.h"
#include "support/ErrnoText.h"
#include "support/Preferences.h"
#include "ui/settings/SettingsContent.h"

#include <cerrno>
#include <exception>

namespace tolvane {
namespace {

/** What stood in the folder's way, by the system's error. */
enum class Obstacle { inTheWay, missing, notWritable, readOnly, full };

// Several errors share one obstacle. An error not listed keeps the system's own text from
// errnoText.
const struct {
    int error;
    Obstacle obstacle;
} obstacles[] = {
    {ENOTDIR, Obstacle::inTheWay}, {EEXIST, Obstacle::inTheWay},    {ELOOP, Obstacle::inTheWay},
    {ENOENT, Obstacle::missing},   {EACCES, Obstacle::notWritable}, {EPERM, Obstacle::notWritable},
    {EROFS, Obstacle::readOnly},   {ENOSPC, Obstacle::full},        {EDQUOT, Obstacle::full},
};

std::string obstacleText(Obstacle obstacle, const std::filesystem::path& folder) {
    switch (obstacle) {
    case Obstacle::inTheWay:
        return "a file named " + folder.filename().string() + " is in the way";
    case Obstacle::missing:
        return "that folder does not exist";
    case Obstacle::notWritable:
        return "that folder is not writable";
    case Obstacle::readOnly:
        return "its disk is read-only";
    case Obstacle::full:
        return "its disk is full";
    }
    return {};
}

} // namespace

std::string MoveOffer::failureText(const AppImageMove::Failure& failure, const std::filesystem::path& folder,
                                   const std::filesystem::path& home) {
    const auto& path = failure.path();
    // A refusal, or a failure about another file (the running image itself), keeps its own words.
    if (!failure.code() || (path != folder && path.parent_path() != folder))
        return failure.what();
    // Comparing generic conditions matches the table's errno values whatever category the
    // failure's code carries. Example: ENOSPC on ~/Applications ends in "its disk is full".
    const auto condition = failure.code().default_error_condition();
    std::string reason = errnoText(condition.value());
    for (const auto& known : obstacles)
        if (condition == std::error_condition(known.error, std::generic_category()))
            reason = obstacleText(known.obstacle, folder);
    return "Tolvane could not be moved to " + SettingsContent::displayPath(folder, home) + ": " + reason +
           ".";
}

Prompts::Alert MoveOffer::offer() {
    return {.message = "Move Tolvane to ~/Applications?",
            .informative =
                "Tolvane is running from an AppImage outside ~/Applications. Moved there, it stays put, "
                "and Open at Login can find it.",
            .buttons = {"Move to ~/Applications", "Not Now"},
            .textField = std::nullopt,
            .suppression = "Do not ask again"};
}

bool MoveOffer::run(const Context& context, bool takeRunning) {
    // No offer while a take runs, when the launch location needs no move, or after "Do not ask
    // again". Without preferences only the first two checks apply.
    if (takeRunning || !InstallLocation::offersMove(context.appImage, context.home) ||
        (context.preferences != nullptr && context.preferences->lenientBoolean(neverOffer)))
        return false;
    const auto answer = context.ask(offer());
    // The suppression is stored whichever button was pressed, so "Not Now" with the box ticked
    // also ends later offers.
    if (answer.suppressed && context.preferences != nullptr)
        context.preferences->set(neverOffer, PreferenceValue(true));
    // Button 0 is "Move to ~/Applications"; any other answer leaves the application where it is.
    if (answer.button != 0)
        return false;

    const auto wanted = InstallLocation::destination(*context.appImage, context.home);
    std::filesystem::path destination;
    // The worker's exception is carried out as an exception_ptr, since work given to offThread
    // must not throw. It is rethrown here on the GUI thread.
    std::exception_ptr failed;
    const auto installCopy = [&] {
        try {
            destination = AppImageMove::install(*context.appImage, wanted, context.recorderRunning);
        } catch (...) {
            failed = std::current_exception();
        }
    };
    context.offThread(installCopy);
    try {
        if (failed)
            std::rethrow_exception(failed);
    } catch (const std::exception& failure) {
        // Only an AppImageMove failure is worded by failureText against the destination's folder;
        // any other exception shows its own message.
        const auto* move = dynamic_cast<const AppImageMove::Failure*>(&failure);
        const std::string text =
            move ? failureText(*move, wanted.parent_path(), context.home) : std::string(failure.what());
        context.ask(
            {.message = "Tolvane could not move itself",
             .informative =
                 text + "\n\nMove the AppImage to ~/Applications in a file manager, then open it there.",
             .buttons = {"OK"},
             .textField = std::nullopt});
        return false;
    }
    try {
        AppImageMove::updateDesktopEntries(destination, ApplicationIcon::png());
    } catch (const std::exception&) {
        // The copy runs without its menu entry; the next "Open at Login" writes the login item.
    }
    try {
        // A failed relaunch leaves the copy in place, so the user is told to open it there, and
        // this process keeps running.
        AppImageMove::relaunch(context.self, destination);
    } catch (const std::exception&) {
        context.ask({.message = "Tolvane is in ~/Applications",
                     .informative = "Quit this copy and open Tolvane from ~/Applications.",
                     .buttons = {"OK"},
                     .textField = std::nullopt});
        return false;
    }
    // Quits only after the new copy has been started, which is what a true result means.
    context.quit();
    return true;
}

} // namespace tolvane
