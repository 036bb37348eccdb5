/*
 * Tests MenuCommands::of, which describes the File and Help menus as data taken from the model. It
 * also tests ShellMenus::make, which builds a QMenuBar from those menus, keeps it in step with the
 * model through ModelBridge, and passes each triggered item's Command to a callback.
 */
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/ShellMenus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Command = MenuCommands::Command;
using Item = MenuCommands::Item;

// Returns the first item with that command, or nullptr. The tests dereference the result directly.
const Item* find(const std::vector<MenuCommands::Menu>& menus, Command command) {
    for (const auto& menu : menus)
        for (const auto& item : menu.items)
            if (item.command == command)
                return &item;
    return nullptr;
}

// Two menus, with the order, titles and shortcuts fixed. The divider is an item with an empty
// title and shortcut.
TEST(MenuCommands, HoldTheFileAndHelpItemsInOrderWithTheirShortcuts) {
    test::ModelRig rig;
    const auto model = rig.make();
    const auto menus = MenuCommands::of(*model);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].items, (std::vector<Item>{{Command::record, "Record", "Ctrl+R"},
                                                 {Command::showTakes, "Show Takes", "Ctrl+Shift+T"},
                                                 {Command::settings, "Settings…", "Ctrl+,"},
                                                 {Command::quit, "Quit", "Ctrl+Q"}}));
    EXPECT_EQ(menus[1].items, (std::vector<Item>{{Command::setup, "Setup", ""},
                                                 {Command::support, "Tolvane Support", ""},
                                                 {Command::checkForUpdates, "Check for Updates…", ""},
                                                 {Command::divider, "", ""},
                                                 {Command::reportProblem, "Report a Problem…", ""},
                                                 {Command::showLogs, "Show Logs in File Manager", ""}}));
}

// A running take retitles Record to "Stop Recording" but leaves it enabled. An update check in
// progress disables its item.
TEST(MenuCommands, FollowTheTakeAndTheUpdateCheck) {
    test::ModelRig rig;
    const auto model = rig.make();
    model->setRecorder(test::runningTake("usb", "DDJ-400"));
    model->setCheckingForUpdates(true);
    const auto menus = MenuCommands::of(*model);
    EXPECT_EQ(find(menus, Command::record)->title, "Stop Recording");
    EXPECT_FALSE(find(menus, Command::checkForUpdates)->enabled);
    EXPECT_TRUE(find(menus, Command::record)->enabled);
}

// Looks up an item by its visible text across every top-level menu; each top-level action is
// expected to carry a menu.
QAction* action(QMenuBar& bar, const QString& title) {
    for (QAction* menu : bar.actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == title)
                return item;
    return nullptr;
}

// The callback collects performed commands so their order can be compared.
TEST(ShellMenus, UpdateOnceTheModelHasMovedAndPerformTheirCommand) {
    test::ModelRig rig;
    const auto model = rig.make();
    ModelBridge bridge(*model, rig.executor);
    QWidget window;
    std::vector<Command> performed;
    QMenuBar* bar = ShellMenus::make(&window, bridge, [&](Command command) { performed.push_back(command); });

    model->setRecorder(test::runningTake("usb", "DDJ-400"));
    model->setCheckingForUpdates(true);
    // Before events are processed, the bar still shows the old title.
    EXPECT_NE(action(*bar, "Record"), nullptr) << "menus change on the next turn, not inside the model's";
    QCoreApplication::processEvents();
    ASSERT_NE(action(*bar, "Stop Recording"), nullptr);
    EXPECT_FALSE(action(*bar, "Check for Updates…")->isEnabled());
    // The retitled item keeps Record's shortcut.
    EXPECT_EQ(action(*bar, "Stop Recording")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

    action(*bar, "Stop Recording")->trigger();
    action(*bar, "Show Logs in File Manager")->trigger();
    EXPECT_EQ(performed, (std::vector<Command>{Command::record, Command::showLogs}));
}

} // namespace
} // namespace tolvane
