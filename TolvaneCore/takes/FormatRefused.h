#pragma once

#include "capture/CaptureError.h"
#include "takes/ExportFormat.h"

#include <cstdint>
#include <string>

namespace tolvane {

/**
    A copy format whose encoder does not take the take as it is: its sample rate or its number of
    channels (AAC takes neither 192 kHz nor more than eight channels), or no encoder on this
    computer at all. Another try cannot help. what() keeps the words of any copy that could not be
    made ("cannot convert to AAC, 256 kbps on this computer"); the take's rate and channels let the
    caller say why.
*/
class FormatRefused : public CaptureError {
public:
    FormatRefused(ExportFormat format, double sampleRate, std::int64_t channels)
        : CaptureError("cannot convert to " + std::string(label(format)) + " on this computer"),
          format(format), sampleRate(sampleRate), channels(channels) {}

    ExportFormat format;
    double sampleRate;
    std::int64_t channels;
};

} // namespace tolvane
