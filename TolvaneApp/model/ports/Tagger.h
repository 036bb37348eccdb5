#pragma once

#include "model/TakeTags.h"

#include <filesystem>

namespace tolvane {

/** Writes tags into MPEG-4 audio files. */
class Tagger {
public:
    virtual ~Tagger() = default;

    /**
        Rewrites the .m4a file in place with the tags, the audio data copied unchanged. Blocks; throws
        (LibraryError "cannot tag " + the file's name when it cannot be read) and then leaves the
        file as it was.
    */
    virtual void tagAudioFile(const std::filesystem::path& file, const TakeTags& tags) = 0;
};

} // namespace tolvane
