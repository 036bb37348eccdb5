#pragma once

#include "ui/shell/MenuCommands.h"

#include <functional>

class QMenuBar;
class QWidget;

namespace tolvane {

class ModelBridge;

/**
    The menu bar of the main window, made from MenuCommands: each item calls `perform` with its
    command, and titles and enabled states follow the model through the bridge. GUI thread.
*/
namespace ShellMenus {

using Perform = std::function<void(MenuCommands::Command)>;

/** A menu bar owned by `window`, kept current while the window lives. */
QMenuBar* make(QWidget* window, ModelBridge& bridge, Perform perform);

} // namespace ShellMenus
} // namespace tolvane
