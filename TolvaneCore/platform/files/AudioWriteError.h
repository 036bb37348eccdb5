#pragma once

#include <stdexcept>
#include <string>

namespace tolvane {

/**
    An audio file could not be written: `step` says where it failed, what() says why in the system's
    or the library's English words, never in the process locale's.
*/
class AudioWriteError : public std::runtime_error {
public:
    enum class Step {
        create, ///< the file could not be created
        format, ///< the format cannot take this rate or channel count, or its encoder is missing
        write,  ///< encoding or writing samples failed
        finish  ///< the file could not be completed or flushed to disk
    };
    AudioWriteError(Step step, const std::string& why) : std::runtime_error(why), step(step) {}

    Step step;
};

} // namespace tolvane
