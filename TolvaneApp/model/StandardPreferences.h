#pragma once

#include <filesystem>

namespace tolvane {

/** Where the application keeps the user's preferences. */
namespace StandardPreferences {

/** "preferences.json" in $XDG_CONFIG_HOME/Tolvane, by default ~/.config/Tolvane; read afresh each call. */
std::filesystem::path file();

} // namespace StandardPreferences
} // namespace tolvane
