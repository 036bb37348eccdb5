#include "model/adapters/SystemDesktopServices.h"

#include "platform/desktop/DetachedProcess.h"
#include "platform/desktop/FileManager.h"
#include "platform/desktop/FileUri.h"
#include "platform/desktop/Trash.h"
#include "platform/desktop/XdgOpen.h"

namespace tolvane {
namespace {

void openQuietly(const std::string& url) {
    try {
        XdgOpen::open(url);
    } catch (const std::exception&) {
        // Nobody is told: the user sees that nothing opened and can open it by hand.
    }
}

} // namespace

void SystemDesktopServices::reveal(const std::vector<std::filesystem::path>& files) {
    if (files.empty())
        return;
    background_->start([files] {
        try {
            FileManager::showItems(files);
        } catch (const FileManager::Unavailable&) {
            openQuietly(FileUri::of(std::filesystem::absolute(files.front()).parent_path()));
        }
    });
}

void SystemDesktopServices::openFolder(const std::filesystem::path& folder) {
    openQuietly(FileUri::of(std::filesystem::absolute(folder)));
}

void SystemDesktopServices::openURL(const std::string& url) {
    openQuietly(url);
}

void SystemDesktopServices::openFile(const std::filesystem::path& file) {
    openQuietly(FileUri::of(std::filesystem::absolute(file)));
}

void SystemDesktopServices::mailFile(const std::filesystem::path& file) {
    try {
        // An absolute path can never read as one of xdg-email's options.
        DetachedProcess::start("xdg-email", {"--attach", std::filesystem::absolute(file).string()});
    } catch (const std::exception&) {
        // As with opening: the user sees that no mail opened.
    }
}

void SystemDesktopServices::trash(const std::filesystem::path& file) {
    Trash::move(file);
}

} // namespace tolvane
