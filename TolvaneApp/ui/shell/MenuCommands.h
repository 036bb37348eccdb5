#pragma once

#include "model/AppModel.h"

#include <string>
#include <vector>

namespace tolvane {

/**
    The main window's menus as the model makes them now: File with Record (Stop Recording while a
    take runs), Show Takes, Settings… and Quit, and Help with Setup, Tolvane Support, Check for
    Updates… (greyed while a check runs), a divider, Report a Problem… and Show Logs in File
    Manager. Titles follow the model live: the menus are made again whenever one of `fields`
    changes. Pure; the executor's thread.
*/
struct MenuCommands {
    enum class Command {
        record,
        showTakes,
        settings,
        quit,
        setup,
        support,
        checkForUpdates,
        reportProblem,
        showLogs,
        divider,
    };
    struct Item {
        Command command;
        std::string title;
        std::string shortcut; ///< in Qt's portable text ("Ctrl+R"); empty for none
        bool enabled = true;
        bool operator==(const Item&) const = default;
    };
    struct Menu {
        std::string title;
        std::vector<Item> items;
    };

    /** The fields the menus read. */
    static const std::vector<AppModel::Field>& fields();
    static std::vector<Menu> of(const AppModel& model);
};

} // namespace tolvane
