#pragma once

#include <stdexcept>
#include <string>

namespace tolvane {

/**
    An audio file that cannot be opened or read as audio. The message names the file and says why,
    in libsndfile's or the system's English words, never in the process locale's.
*/
class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tolvane
