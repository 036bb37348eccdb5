/*
 * Turns a DesktopFailure into one sentence for the user. `failed` checks the cause first: a
 * missing item has its own wording, split between a folder that was to be opened and files. Every
 * other case is chosen by the action, where a `refused` cause gets wording that assumes a handler
 * exists and any other cause says none is installed. The helpers name files by their file names
 * only and write folders through HomePath::shortened against `home`.
 */
#include "model/DesktopMessages.h"

#include "support/HomePath.h"

namespace tolvane {
namespace {

using Action = DesktopFailure::Action;
using Cause = DesktopFailure::Cause;

/** "a", "a and b", "a, b and c". */
std::string names(const std::vector<std::filesystem::path>& files) {
    // Joins with ", " and puts " and " before the last name. For a.wav, b.wav and c.wav: i=1 adds
    // ", " because 2 != 3, and i=2 adds " and " because 3 == 3. No files give an empty string, and
    // one file gives its name alone.
    std::string text;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            text += i + 1 == files.size() ? " and " : ", ";
        text += files[i].filename().string();
    }
    return text;
}

/** The first of `items` as a path. */
std::string shown(const std::vector<std::filesystem::path>& items, const std::filesystem::path& home) {
    // An empty list gives empty text, so front() is never read on an empty vector.
    return items.empty() ? std::string() : HomePath::shortened(items.front(), home);
}

// Only the first file's parent is named, even when later files sit in other folders.
std::string folderOf(const std::vector<std::filesystem::path>& files, const std::filesystem::path& home) {
    return files.empty() ? std::string() : HomePath::shortened(files.front().parent_path(), home);
}

} // namespace

std::string DesktopMessages::failed(const DesktopFailure& failure, const std::filesystem::path& home) {
    const auto& files = failure.files;
    // Only `refused` counts as a handler being there. Any other cause that is not `notFound` takes
    // the "No ... is installed" wording below.
    const bool installed = failure.cause == Cause::refused;
    // Checked before the general `notFound` case because here the missing item is the folder
    // itself. The message names the whole path, not a file inside it.
    if (failure.cause == Cause::notFound && failure.action == Action::openFolder)
        return "Tolvane cannot find " + shown(files, home) + ". Connect the drive it is on, then try again.";
    if (failure.cause == Cause::notFound)
        return "Tolvane cannot find " + names(files) + " in " + folderOf(files, home) +
               ". It may have been moved or deleted.";
    switch (failure.action) {
    case Action::reveal:
        if (installed)
            return "The file manager did not show " + names(files) + ". Open " + folderOf(files, home) +
                   " yourself.";
        return "No file manager is installed to show " + names(files) +
               ". Install one, such as Files or Dolphin, or open " + folderOf(files, home) + " yourself.";
    case Action::openFolder:
        if (installed)
            return "The file manager did not open " + shown(files, home) +
                   ". Try again, or open the folder yourself.";
        return "No file manager is installed to open " + shown(files, home) +
               ". Install one, such as Files or Dolphin.";
    // Open File, Open URL and Mail File ignore `installed` and read the same whether the handler
    // refused or is absent.
    case Action::openFile:
        return "No application is set up to open " + names(files) +
               ". Choose one for this kind of file in your desktop's settings, or open it from " +
               folderOf(files, home) + " yourself.";
    case Action::openURL:
        return "No web browser is set up to open " + failure.url +
               ". Install one, such as Firefox, then try again.";
    case Action::mailFile:
        return "No mail program is set up to attach " + names(files) +
               ". Attach it to a mail yourself: it is in " + folderOf(files, home) + ".";
    }
    // Reached only for an action value outside the listed cases, and gives empty text.
    return {};
}

std::string DesktopMessages::clipboardRefused(const std::filesystem::path& file,
                                              const std::filesystem::path& home) {
    return "The clipboard did not take " + file.filename().string() + ". Copy the file from " +
           HomePath::shortened(file.parent_path(), home) + " yourself.";
}

} // namespace tolvane
