#include "platform/desktop/FileOpener.h"

#include "platform/desktop/DetachedProcess.h"
#include "platform/desktop/FileUri.h"
#include "platform/desktop/XdgOpen.h"

namespace tolvane {

FileOpener::Outcome FileOpener::openAndWait(const std::filesystem::path& file, double seconds) {
    // An address that begins with "file:" can never pass itself off as one of gio's options.
    const auto address = FileUri::of(file);
    if (DetachedProcess::find("gio"))
        return {"gio open", DetachedProcess::run("gio", {"open", address}, seconds)};
    return {"xdg-open", XdgOpen::openAndWait(address, seconds)};
}

} // namespace tolvane
