#pragma once

#include "model/ports/Tagger.h"
#include "platform/media/M4aTags.h"

#include <vector>

namespace tolvane {

/**
    Tags MPEG-4 audio files through the TagLib layer without risking them: the file is copied to
    ".tagging-" + UUID + ".m4a" beside it, the copy gets exactly the tags' items, and only a copy
    that read back whole replaces the file, under its name, in one rename. The working copy is
    removed on every failure, so a failed tagging leaves the file as it was and nothing beside it.
    Throws LibraryError "cannot tag " + the file's name when the file does not open as MPEG-4
    audio, and the file system's std::system_error otherwise. Stateless; any thread.
*/
class SystemTagger final : public Tagger {
public:
    void tagAudioFile(const std::filesystem::path& file, const TakeTags& tags) override;

    /**
        The items a tagged file carries, in this order: the title, the artist (only with one), the
        album "Tolvane", the genre "DJ Mix", the release date and the PNG cover (only with artwork).
    */
    static std::vector<M4aItem> items(const TakeTags& tags);
};

} // namespace tolvane
