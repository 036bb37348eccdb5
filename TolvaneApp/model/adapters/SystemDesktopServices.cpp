/*
 * Carries out desktop requests as jobs on the background runner. Each public call except trash
 * makes its paths absolute and builds a DesktopFailure that describes the request, with
 * nothingInstalled as its default cause. It then hands that failure and a job to attempt. If the
 * job throws a std::exception, attempt fills in the reason, and for Failed also the cause, then
 * calls the failure handler from the runner's thread. Helpers check that files exist first, so a
 * missing file reads as notFound rather than as a missing application. They treat a tool's nonzero
 * exit as a failure.
 */
#include "model/adapters/SystemDesktopServices.h"

#include "platform/desktop/DetachedProcess.h"
#include "platform/desktop/FileManager.h"
#include "platform/desktop/FileOpener.h"
#include "platform/desktop/FileUri.h"
#include "platform/desktop/Trash.h"
#include "platform/desktop/XdgOpen.h"

#include <optional>
#include <stdexcept>

namespace tolvane {
namespace {

using Action = DesktopFailure::Action;
using Cause = DesktopFailure::Cause;

/** A failure that knows its cause better than "nothing installed". */
class Failed : public std::runtime_error {
public:
    Failed(const std::string& reason, Cause cause) : std::runtime_error(reason), cause(cause) {}
    Cause cause;
};

/** A missing file would read as no application for it: xdg-open's status says no more than that. */
void requireThere(const std::vector<std::filesystem::path>& items) {
    for (const auto& item : items) {
        std::error_code error;
        // The error_code overload makes an unreadable path count as absent instead of throwing.
        if (!std::filesystem::exists(item, error))
            throw Failed(item.string() + " is not there", Cause::notFound);
    }
}

/** A tool's exit status other than 0 says that nothing took the file; still running, it took it. */
void requireTaken(std::string_view tool, std::optional<int> status) {
    if (status && *status != 0)
        throw std::runtime_error(std::string(tool) + " ended with status " + std::to_string(*status));
}

void xdgOpen(const std::string& url) {
    // Waits at most answerSeconds for xdg-open's exit status.
    requireTaken("xdg-open", XdgOpen::openAndWait(url, SystemDesktopServices::answerSeconds));
}

void showItems(const std::vector<std::filesystem::path>& files) {
    requireThere(files);
    try {
        FileManager::showItems(files);
    } catch (const FileManager::Unavailable& bus) {
        try {
            // Falls back to opening the first file's folder with xdg-open. files is non-empty
            // because reveal returns early on an empty list.
            xdgOpen(FileUri::of(files.front().parent_path()));
        } catch (const std::exception& opener) {
            // Both errors go into the reason; the bus error's absent() chooses nothingInstalled
            // over refused.
            throw Failed(std::string(bus.what()) + "; " + opener.what(),
                         bus.absent() ? Cause::nothingInstalled : Cause::refused);
        }
    }
}

/** xdg-open first: it opens the file manager the user chose for folders. */
void showFolder(const std::filesystem::path& folder) {
    requireThere({folder});
    try {
        xdgOpen(FileUri::of(folder));
    } catch (const std::exception& opener) {
        try {
            // The reverse of showItems: here the file manager bus is the fallback.
            FileManager::showFolders({folder});
        } catch (const FileManager::Unavailable& bus) {
            throw Failed(std::string(opener.what()) + "; " + bus.what(),
                         bus.absent() ? Cause::nothingInstalled : Cause::refused);
        }
    }
}

} // namespace

void SystemDesktopServices::attempt(DesktopFailure failure, std::function<void()> work) {
    // failed_ is copied into the job when it is started, so a handler set later does not reach
    // jobs already started.
    background_->start([handler = failed_, failure = std::move(failure), work = std::move(work)]() mutable {
        try {
            work();
            // Success returns before the handler, so the handler only ever hears of failures.
            return;
        } catch (const Failed& known) {
            failure.cause = known.cause;
            failure.reason = known.what();
        } catch (const std::exception& error) {
            failure.reason = error.what();
        }
        if (handler)
            handler(std::move(failure));
    });
}

void SystemDesktopServices::reveal(const std::vector<std::filesystem::path>& files) {
    // An empty list does nothing and reports nothing, which also keeps showItems' files.front()
    // valid.
    if (files.empty())
        return;
    std::vector<std::filesystem::path> absolute;
    // Paths are resolved against the working directory at call time, not when the job runs.
    for (const auto& file : files)
        absolute.push_back(std::filesystem::absolute(file));
    attempt({Action::reveal, absolute, {}, Cause::nothingInstalled, {}}, [absolute] { showItems(absolute); });
}

void SystemDesktopServices::openFolder(const std::filesystem::path& folder) {
    const auto absolute = std::filesystem::absolute(folder);
    attempt({Action::openFolder, {absolute}, {}, Cause::nothingInstalled, {}},
            [absolute] { showFolder(absolute); });
}

void SystemDesktopServices::openURL(const std::string& url) {
    // Tolvane's own addresses are all openable; another one is a fault to stop, not the desktop's.
    if (!XdgOpen::isOpenable(url))
        return;
    // The job calls openInBrowser, so that wait happens on the runner's thread.
    attempt({Action::openURL, {}, url, Cause::nothingInstalled, {}}, [url] { openInBrowser(url); });
}

// Runs xdg-open and waits on the calling thread, without attempt's failure report: errors throw to
// the caller.
void SystemDesktopServices::openInBrowser(const std::string& url) {
    xdgOpen(url);
}

void SystemDesktopServices::openFile(const std::filesystem::path& file) {
    const auto absolute = std::filesystem::absolute(file);
    attempt({Action::openFile, {absolute}, {}, Cause::nothingInstalled, {}}, [absolute] {
        requireThere({absolute});
        const auto opened = FileOpener::openAndWait(absolute, answerSeconds);
        // FileOpener reports which tool it used, so the error message names that tool.
        requireTaken(opened.tool, opened.status);
    });
}

void SystemDesktopServices::mailFile(const std::filesystem::path& file) {
    const auto absolute = std::filesystem::absolute(file);
    attempt({Action::mailFile, {absolute}, {}, Cause::nothingInstalled, {}}, [absolute] {
        requireThere({absolute});
        // An absolute path can never read as one of xdg-email's options.
        requireTaken("xdg-email",
                     DetachedProcess::run("xdg-email", {"--attach", absolute.string()}, answerSeconds));
    });
}

// Unlike the others, this runs synchronously on the caller's thread with the path as given, and
// whatever Trash::move throws reaches the caller.
void SystemDesktopServices::trash(const std::filesystem::path& file) {
    Trash::move(file);
}

} // namespace tolvane
