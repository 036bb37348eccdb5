#pragma once

#include "platform/audio/AudioObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

/**
    What a process tap captures and how it behaves. A tap delivers the sound the tapped processes
    play, either as a stereo mixdown or as one stream of one of their output devices with all its
    channels.
*/
struct ProcessTapDescription {
    enum class Kind { stereoMixdown, deviceStream };
    enum class MuteBehavior { unmuted, muted, mutedWhenTapped };

    std::vector<AudioObjectID> processes; ///< process objects whose output is tapped
    Kind kind = Kind::stereoMixdown;
    std::string deviceUID;    ///< the output device of a device-stream tap
    std::uint32_t stream = 0; ///< the stream index on that device
    std::string name;
    std::string uuid;      ///< standard upper-case text form; also the tap's UID
    bool isPrivate = true; ///< visible to this process only
    MuteBehavior muteBehavior = MuteBehavior::unmuted;

    bool operator==(const ProcessTapDescription&) const = default;
};

} // namespace tolvane
