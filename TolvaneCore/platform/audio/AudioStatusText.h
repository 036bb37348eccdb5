#pragma once

#include "platform/audio/AudioResult.h"

#include <string>

namespace tolvane {

/**
    An audio-layer status for messages: a code whose four bytes, read from the most significant,
    are all printable ASCII reads as its characters in apostrophes and its signed decimal value
    in parentheses ("'who?' (2003332927)"); any other code as the signed decimal number alone.
    audioNoSoundServer reads as what it means, "no sound server could be reached", since users
    see it as the reason a recording could not start.
*/
std::string audioStatusText(AudioStatus status);

} // namespace tolvane
