/*
 * Writes the take type's definition atomically into the user's mime/packages, then has
 * update-mime-database index it.
 */
#include "platform/desktop/TakeMimeType.h"

#include "platform/desktop/DetachedProcess.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <exception>

namespace tolvane {

void TakeMimeType::installForUser() {
    const auto database = XdgFolders::dataHome() / "mime";
    const auto file = database / "packages" / "tolvane.xml";
    std::filesystem::create_directories(file.parent_path());
    FileIO::writeAtomically(file, definition());
    try {
        // Only a failure to start throws here; a nonzero status or the ten-second timeout is
        // ignored.
        DetachedProcess::run("update-mime-database", {database.string()}, 10);
    } catch (const std::exception&) {
        // Not installed: the definition waits for the database's next update.
    }
}

} // namespace tolvane
