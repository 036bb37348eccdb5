/*
 * Builds the menus as plain data from two model fields, recorder and checkingForUpdates, and
 * fields() lists both so a watcher can rebuild the menus when either changes. Every call returns
 * the same items in the same order; only titles and enabled states differ. That lets a caller
 * match items to actions by position.
 */
#include "ui/shell/MenuCommands.h"

namespace tolvane {

const std::vector<AppModel::Field>& MenuCommands::fields() {
    // Must name every field that of() reads, or a title goes stale when that field changes.
    static const std::vector<AppModel::Field> read{AppModel::Field::recorder,
                                                   AppModel::Field::checkingForUpdates};
    return read;
}

std::vector<MenuCommands::Menu> MenuCommands::of(const AppModel& model) {
    const bool recording = model.recorder().has_value();
    // The divider is an item with an empty title, so it holds a place in the order like any other
    // item.
    return {
        {"&File",
         {
             {Command::record, recording ? "Stop Recording" : "Record", "Ctrl+R"},
             {Command::showTakes, "Show Takes", "Ctrl+Shift+T"},
             {Command::settings, "Settings…", "Ctrl+,"},
             {Command::quit, "Quit", "Ctrl+Q"},
         }},
        {"&Help",
         {
             {Command::setup, "Setup", ""},
             {Command::support, "Tolvane Support", ""},
             {Command::checkForUpdates, "Check for Updates…", "", !model.checkingForUpdates()},
             {Command::divider, "", ""},
             {Command::reportProblem, "Report a Problem…", ""},
             {Command::showLogs, "Show Logs in File Manager", ""},
         }},
    };
}

} // namespace tolvane
