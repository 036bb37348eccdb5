/*
 * Gives the preferences file path: a Tolvane folder under the XDG config home.
 */
#include "model/StandardPreferences.h"

#include "platform/files/XdgFolders.h"

namespace tolvane::StandardPreferences {

std::filesystem::path file() {
    return XdgFolders::configHome() / "Tolvane" / "preferences.json";
}

} // namespace tolvane::StandardPreferences
