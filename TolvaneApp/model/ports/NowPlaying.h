#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The system's display of what is playing, and the remote commands (media keys, desktop widgets)
    that control it. Called on the executor; the command handlers are called on the executor too.
*/
class NowPlaying {
public:
    enum class State { playing, paused, stopped };
    enum class CommandStatus { success = 0, commandFailed = 200 };

    struct Info {
        std::string title;
        std::string artist;
        std::string albumTitle;
        double duration = 0;                              ///< seconds
        double elapsed = 0;                               ///< seconds
        double rate = 0;                                  ///< 0 when paused, else 1
        std::optional<std::vector<std::uint8_t>> artwork; ///< PNG, shown only when it decodes as an image
    };

    struct RemoteCommands {
        std::function<CommandStatus()> togglePlayPause;
        std::function<CommandStatus()> play;
        std::function<CommandStatus()> pause;
        std::function<CommandStatus()> stop;
        std::function<CommandStatus(double positionSeconds)> changePlaybackPosition;
    };

    virtual ~NowPlaying() = default;

    /** Replaces the shown information, then sets the state. */
    virtual void publish(const Info& info, State state) = 0;
    /** Removes the information and sets the state to stopped. */
    virtual void clear() = 0;
    /** Registers the handlers for the rest of the process. */
    virtual void installRemoteCommands(RemoteCommands commands) = 0;
};

} // namespace tolvane
