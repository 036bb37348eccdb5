#pragma once

#include "model/AppModel.h"
#include "takes/Take.h"
#include "ui/takes/TakeActions.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/** One entry of the take menu: a button, a submenu of buttons, or a separator. */
struct TakeMenuEntry {
    enum class Kind { button, submenu, separator };

    Kind kind = Kind::button;
    std::string title;
    bool enabled = true;
    bool destructive = false;
    std::string tooltip;
    TakeAction action; ///< of a button
    std::vector<TakeMenuEntry> children;

    bool operator==(const TakeMenuEntry&) const = default;
};

/**
    The actions on one take wherever a take is listed: the card's menu key and context menu and
    the list row's context menu. Built anew each time a menu opens, and again as the model changes
    while it is open, so titles and enabled states are current; building resolves the file to
    share, the music folder test and the Mixcloud page, which may touch the disk (a few existence
    tests) but never reads a take. Main thread.

    Sharing offers "Copy File" (the file on the clipboard) and "Email…" (the file attached to a new
    mail), since Linux desktops have no common share sheet.
*/
namespace TakeMenu {

std::vector<TakeMenuEntry> build(const AppModel& model, const Take& take);

/** The model's fields build() reads: a menu open on the screen follows them. */
inline const std::vector<AppModel::Field> observedFields{
    AppModel::Field::recorder,      AppModel::Field::exporting,    AppModel::Field::musicInboxChoice,
    AppModel::Field::mixcloudPages, AppModel::Field::mixcloudUser, AppModel::Field::isSample,
    AppModel::Field::takesFolder,   AppModel::Field::takeCopy};

/** One export button per format, each titled with the format's label followed by `after`: the
    take menu's "Export As" submenu asks ("…"), the list row's export key does not. */
std::vector<TakeMenuEntry> exportEntries(std::string_view after = {}, bool enabled = true);

/** The share submenu's two buttons for `file`. */
std::vector<TakeMenuEntry> shareEntries(const std::filesystem::path& file);

} // namespace TakeMenu
} // namespace tolvane
