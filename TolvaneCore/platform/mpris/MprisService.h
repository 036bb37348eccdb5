#pragma once

#include "support/Clock.h"
#include "support/Executor.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tolvane {

/**
    The application's player on the session bus under the MPRIS 2 interfaces, through which
    desktops show what is playing and send their media keys and controls: the name
    org.mpris.MediaPlayer2.tolvane with the object /org/mpris/MediaPlayer2, identity "Tolvane".

    The owner shows a track with its status and elapsed time, or clears it; the service answers
    property reads, announces changes with PropertiesChanged, and emits Seeked when a new elapsed
    time is out of step with the one the desktop has been counting from. Commands from the bus
    (PlayPause, Play, Pause, Stop, SetPosition, and Seek as the position plus its offset) are handed
    to the Commands on the executor; the caller gets its answer as soon as the handler has said
    yes or no, and no means a D-Bus error. Next, Previous, Raise and Quit do nothing, as the
    properties say; OpenUri is refused.

    A thread of its own serves the bus. show(), clear() and setCommands() may be called from any
    thread; the owner normally calls them on the executor. Destroying the service leaves the bus;
    commands still waiting for the executor are dropped, and their callers get the bus's own error.
    Not copyable.
*/
class MprisService {
public:
    static constexpr const char* busName = "org.mpris.MediaPlayer2.tolvane";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";

    enum class Status { playing, paused, stopped };

    struct Track {
        std::string title;
        std::vector<std::string> artists;
        std::string album;
        double length = 0;                 ///< seconds
        std::optional<std::string> artUrl; ///< a file:// address
    };

    /** Each answers whether it took the command; none set counts as no. */
    struct Commands {
        std::function<bool()> playPause;
        std::function<bool()> play;
        std::function<bool()> pause;
        std::function<bool()> stop;
        std::function<bool(double seconds)> setPosition;
    };

    /** The session bus cannot be reached or the name cannot be had; what() says which, in English. */
    class Unavailable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    /**
        Connects to the session bus and takes the name; positions are counted on the clock's
        monotonic time. Throws Unavailable.
    */
    MprisService(Executor& executor, const Clock& clock);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    /**
        Shows the track `elapsed` seconds in. One with another title or length than the track shown,
        or shown after clear(), is a new track with an id of its own.
    */
    void show(const Track& track, Status status, double elapsed);
    /** No track, status Stopped. */
    void clear();
    void setCommands(Commands commands);

    struct State; ///< what is shown and the work waiting for the bus thread

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace tolvane
