#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane {

/** One iTunes metadata item of an MPEG-4 audio file. A plain value. */
struct M4aItem {
    enum class Kind { songName, artist, album, userGenre, releaseDate, coverArtPNG };

    Kind kind;
    std::string text;              ///< UTF-8; every kind but coverArtPNG
    std::vector<std::uint8_t> png; ///< coverArtPNG only
};

/**
    The iTunes metadata of MPEG-4 audio files (.m4a holding AAC or Apple Lossless), through TagLib.
    replaceItems() swaps the file's whole list of items for the given ones and keeps the audio data
    and every other atom as they are; TagLib keeps the list sorted by the items' names, so the order
    on disk is TagLib's, not the caller's. It changes the file in place: a caller that must leave the
    file untouched on failure hands it a copy. TagLib is in the media module, loaded on first use
    (MediaModule); both functions throw ModuleError when it is missing. Blocks; any thread, one
    call per file at a time.
*/
namespace M4aTags {

/** The file does not open as MPEG-4 audio; what() names the file. */
class Unreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** The file opens as MPEG-4 with an AAC or Apple Lossless track; false also when it does not exist. */
bool isMpeg4Audio(const std::filesystem::path& file);

/**
    Replaces every iTunes metadata item of `file` with `items`. Throws Unreadable when the file does
    not open as MPEG-4 audio, and std::system_error (EIO) when the file cannot be saved or does not
    read back whole with exactly these items: TagLib reports no failed write of its own, so a full
    disk shows only in the reading back.
*/
void replaceItems(const std::filesystem::path& file, const std::vector<M4aItem>& items);

} // namespace M4aTags
} // namespace tolvane
