#pragma once

#include <string>

namespace tolvane {

/** What every user of FFmpeg's libraries here shares. */
namespace Ffmpeg {

/**
    An FFmpeg error code in English words: the system's text for the errors it carries from the
    system (FFmpeg would word those in the process locale), FFmpeg's own text for the rest.
*/
std::string errorText(int code);

/**
    Keeps FFmpeg from printing to standard error: its notes would land in the recorder's log and the
    application's terminal, and every failure reaches the caller as an error anyway. Once per process.
*/
void quietLog();

} // namespace Ffmpeg
} // namespace tolvane
