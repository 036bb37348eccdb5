/*
 * Builds the take menu as plain data that TakeMenuView turns into Qt menus. Small helpers make
 * actions, buttons and submenus, and build() lists the entries in a fixed order, reading the model
 * for each title and enabled state. A take that is exporting (busy) disables adding to the music
 * folder, posting and exporting. shareEntries is also used alone by the card's share key.
 */
#include "ui/takes/TakeMenu.h"

#include "support/LiveServices.h"

namespace tolvane::TakeMenu {
namespace {

using Verb = TakeAction::Verb;

// The action carries only its verb; callers fill in the page, format or file that the verb needs.
TakeAction act(Verb verb) {
    TakeAction action;
    action.verb = verb;
    return action;
}

TakeMenuEntry button(std::string title, TakeAction action, bool enabled = true) {
    TakeMenuEntry entry;
    entry.title = std::move(title);
    entry.action = std::move(action);
    entry.enabled = enabled;
    return entry;
}

TakeMenuEntry submenu(std::string title, std::vector<TakeMenuEntry> children, bool enabled = true) {
    TakeMenuEntry entry;
    entry.kind = TakeMenuEntry::Kind::submenu;
    entry.title = std::move(title);
    entry.children = std::move(children);
    entry.enabled = enabled;
    return entry;
}

// A posted take offers to open its page, always enabled. Otherwise it offers posting, titled by
// whether a user is connected, with both titles using the same verb; the entry is disabled while
// the take is busy.
TakeMenuEntry mixcloudEntry(const AppModel& model, const Take& take, bool busy) {
    if (const auto page = model.mixcloudPage(take.url)) {
        auto open = act(Verb::openOnMixcloud);
        open.page = *page;
        return button("Open on Mixcloud", open);
    }
    return button(model.mixcloudUser() ? "Post to Mixcloud…" : "Connect Mixcloud…", act(Verb::postToMixcloud),
                  !busy);
}

} // namespace

std::vector<TakeMenuEntry> exportEntries(std::string_view after, bool enabled) {
    std::vector<TakeMenuEntry> entries;
    // There is one button per format, in the order of allExportFormats. With `after` set to "…",
    // each title is the format's label followed by an ellipsis.
    for (const ExportFormat format : allExportFormats) {
        auto exportAs = act(Verb::exportAs);
        exportAs.format = format;
        entries.push_back(button(std::string(label(format)) + std::string(after), exportAs, enabled));
    }
    return entries;
}

std::vector<TakeMenuEntry> shareEntries(const std::filesystem::path& file) {
    auto copy = act(Verb::copyFile);
    copy.file = file;
    auto mail = act(Verb::mailFile);
    mail.file = file;
    return {button("Copy File", copy), button("Email…", mail)};
}

// TakeMenuView::update matches entries to actions by position. A rebuild for an open menu must
// therefore give the same kinds in the same order for the menu to follow it.
std::vector<TakeMenuEntry> build(const AppModel& model, const Take& take) {
    const bool busy = model.exporting().contains(take.url);
    std::vector<TakeMenuEntry> entries;
    entries.push_back(button("Play on the Deck", act(Verb::play), !model.recorder()));
    entries.push_back(button("Open in the Default Player", act(Verb::openInPlayer)));
    entries.push_back(button("Show in File Manager", act(Verb::showInFileManager)));
    entries.push_back(submenu("Share…", shareEntries(model.existingCopy(take.url))));
    entries.push_back(button("Add to Music Folder", act(Verb::addToMusic), model.hasMusicInbox() && !busy));
    if (liveServices.load() || model.isSample())
        entries.push_back(mixcloudEntry(model, take, busy));
    auto exports = submenu("Export As", exportEntries("…"), !busy);
    exports.tooltip = "AAC and Apple Lossless carry the title, album and cover. WAV and FLAC carry no tags.";
    entries.push_back(std::move(exports));
    // The separator sets the destructive Move to Trash apart from the other entries; TakeMenuView
    // reads the destructive flag and draws the entry red.
    TakeMenuEntry separator;
    separator.kind = TakeMenuEntry::Kind::separator;
    entries.push_back(std::move(separator));
    auto trash = button("Move to Trash", act(Verb::trash));
    trash.destructive = true;
    entries.push_back(std::move(trash));
    return entries;
}

} // namespace tolvane::TakeMenu
