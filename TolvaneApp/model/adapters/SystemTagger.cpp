/*
 * Rewrites an MPEG-4 file's tags through a working copy: items() builds the list, and
 * tagAudioFile() copies the file, replaces the copy's items and renames the copy over the file.
 * WorkingCopy deletes the copy on any exit before the rename succeeds.
 */
#include "model/adapters/SystemTagger.h"

#include "online/LibraryError.h"
#include "support/Uuid.h"

namespace tolvane {
namespace {

/** Removes the working copy unless it took the file's place. */
struct WorkingCopy {
    std::filesystem::path path;
    // Set only after the rename, so an exception from the copy, the replacement or the rename
    // leaves it false, and the copy is removed.
    bool placed = false;
    ~WorkingCopy() {
        std::error_code ignored;
        if (!placed)
            std::filesystem::remove(path, ignored);
    }
};

} // namespace

std::vector<M4aItem> SystemTagger::items(const TakeTags& tags) {
    using Kind = M4aItem::Kind;
    // The title item is added first in every case, even when the title is empty.
    std::vector<M4aItem> items{{Kind::songName, tags.title, {}}};
    if (tags.artist)
        items.push_back({Kind::artist, *tags.artist, {}});
    items.push_back({Kind::album, "Tolvane", {}});
    items.push_back({Kind::userGenre, "DJ Mix", {}});
    items.push_back({Kind::releaseDate, tags.releaseDate, {}});
    if (tags.artwork)
        items.push_back({Kind::coverArtPNG, {}, *tags.artwork});
    return items;
}

void SystemTagger::tagAudioFile(const std::filesystem::path& file, const TakeTags& tags) {
    const LibraryError cannotTag("cannot tag " + file.filename().string());
    if (!M4aTags::isMpeg4Audio(file))
        throw cannotTag;
    // The random name keeps concurrent taggings in one folder apart, and the leading dot hides the
    // copy.
    WorkingCopy copy{file.parent_path() / (".tagging-" + Uuid::random() + ".m4a")};
    std::filesystem::copy_file(file, copy.path);
    try {
        M4aTags::replaceItems(copy.path, items(tags));
    } catch (const M4aTags::Unreadable&) {
        throw cannotTag;
    }
    std::filesystem::rename(copy.path, file);
    copy.placed = true;
}

} // namespace tolvane
