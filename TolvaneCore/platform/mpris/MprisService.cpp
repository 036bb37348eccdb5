/*
 * Publishes the player on the session bus through two sd-bus vtables whose getters read a shared
 * State under its mutex, while a thread of its own runs serve() and processes the bus traffic.
 * show() and clear() update State, then queue Work such as PropertiesChanged or Seeked in the
 * outbox and wake the bus thread through an eventfd, so that after construction only that thread
 * touches the connection. An incoming command is referenced on the bus thread, run on the executor
 * against a copy of the Commands, and answered by Work sent back to the bus thread. The destructor
 * sets stopping and wakes the thread, which runs the work still queued, then leaves the bus.
 */
#include "platform/mpris/MprisService.h"

#include "platform/system/SdBus.h"
#include "support/ErrnoText.h"
#include "support/UniqueFd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>

namespace tolvane {
namespace {

constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* identity = "Tolvane";
/** Track ids live under a path of our own: the ones under /org/mpris are reserved. */
constexpr const char* trackPathPrefix = "/app/tolvane/take/";
/**
    How far a new elapsed time may lie from the one counted on since the last show before it counts
    as a jump: the sound server's clock and the monotonic one part by the output's latency, a
    tenth of a second or so, and a seek by less than this changes nothing a desktop shows.
*/
constexpr double seekTolerance = 0.5;
// Text of the D-Bus error sent when a Commands handler answers no or is not set.
constexpr const char* refusal = "Tolvane cannot take this command now";

using Work = std::function<void(sd_bus*)>;

// MPRIS positions and lengths are whole microseconds; llround rounds to the nearest one, so
// 0.9999999 s gives 1000000 rather than 999999.
std::int64_t microseconds(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

// On the same clock as the absolute time sd_bus_get_timeout reports, so serve() can turn that
// deadline into a poll timeout.
std::uint64_t monotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

// Stopped and any value outside the enum both give "Stopped".
const char* statusText(MprisService::Status status) {
    switch (status) {
    case MprisService::Status::playing:
        return "Playing";
    case MprisService::Status::paused:
        return "Paused";
    case MprisService::Status::stopped:
        break;
    }
    return "Stopped";
}

// Only title and length decide whether a track is new; a change of artists, album or art keeps the
// track id but still re-announces Metadata.
bool sameTrack(const MprisService::Track& a, const MprisService::Track& b) {
    return a.title == b.title && a.length == b.length;
}

bool sameMetadata(const MprisService::Track& a, const MprisService::Track& b) {
    return sameTrack(a, b) && a.artists == b.artists && a.album == b.album && a.artUrl == b.artUrl;
}

/** Appends one "{sv}" entry whose variant, of the D-Bus type `type`, `appendValue` fills. */
template <class AppendValue>
int appendEntryWith(sd_bus_message* reply, const char* key, const char* type, AppendValue appendValue) {
    // Opens the dictionary entry, then the variant, and closes them in reverse order, stopping at
    // the first negative result and returning it for the getter to pass to sd-bus.
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(reply, "s", key);
    if (r >= 0)
        r = sd_bus_message_open_container(reply, 'v', type);
    if (r >= 0)
        r = appendValue();
    if (r >= 0)
        r = sd_bus_message_close_container(reply);
    if (r >= 0)
        r = sd_bus_message_close_container(reply);
    return r;
}

/** Appends one "{sv}" entry whose variant holds `value` of the D-Bus type `type`. */
template <class Value>
int appendEntry(sd_bus_message* reply, const char* key, const char* type, Value value) {
    return appendEntryWith(reply, key, type, [&] { return sd_bus_message_append(reply, type, value); });
}

// sd_bus_message_append_strv takes a null-terminated char* array; the pointers borrow from
// `texts`, which outlives the call.
int appendTexts(sd_bus_message* reply, const char* key, const std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (const auto& text : texts)
        list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return appendEntryWith(reply, key, "as", [&] { return sd_bus_message_append_strv(reply, list.data()); });
}

} // namespace

// Owned through shared_ptr by the service and by the bus thread, and reached by executor tasks
// only through a weak_ptr, so a command that runs late finds it gone rather than freed; the
// vtables get its raw pointer as userdata.
struct MprisService::State : std::enable_shared_from_this<State> {
    State(Executor& executor, const Clock& clock) : executor(executor), clock(clock) {}

    Executor& executor;
    const Clock& clock;
    SdBus::Bus bus; ///< the bus thread's once it runs
    UniqueFd wake;  ///< an eventfd that ends the bus thread's wait

    // Guards every field below it; the bus thread's getters and the owner's show() and clear()
    // take it.
    std::mutex mutex;
    std::optional<Track> track;
    std::uint64_t trackNumber = 0;
    Status status = Status::stopped;
    double elapsed = 0;
    double shownAt = 0; ///< monotonic seconds when `elapsed` was true
    Commands commands;
    // Work queued by any thread and taken in one swap by serve().
    std::vector<Work> outbox;
    bool stopping = false;

    /** Runs `work` on the bus thread. */
    void send(Work work) {
        {
            std::lock_guard lock(mutex);
            outbox.push_back(std::move(work));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake.get(), &one, sizeof one);
    }

    /** Seconds into the track now, as the desktop counts them; the mutex is held. */
    double position() const {
        // For example, with elapsed 10 shown 3 s ago while playing, the position is 13, cut to 12
        // for a 12 s track; while paused or stopped it stays 10.
        if (!track)
            return 0;
        double at = elapsed;
        if (status == Status::playing)
            at += clock.monotonicSeconds() - shownAt;
        at = std::max(at, 0.0);
        return track->length > 0 ? std::min(at, track->length) : at;
    }

    /** The mutex is held. */
    std::string trackPath() const { return trackPathPrefix + std::to_string(trackNumber); }

    /**
        Takes the call on the bus thread and hands `act` to the executor; the answer goes back when
        it has run. The call is referenced and let go on the bus thread only, as sd-bus asks.
    */
    int command(sd_bus_message* call, std::function<bool(const Commands&)> act) {
        // The extra reference keeps the message alive after this handler returns; returning 1
        // tells sd-bus the call is handled and answered later.
        sd_bus_message_ref(call);
        executor.post([weak = weak_from_this(), call, act = std::move(act)] {
            const auto state = weak.lock();
            if (!state) {
                // The bus thread has ended with its service.
                sd_bus_message_unref(call);
                return;
            }
            // The Commands are copied under the lock and called without it, so a handler may call
            // show() or setCommands(), which take the same mutex, without deadlock.
            Commands commands;
            {
                std::lock_guard lock(state->mutex);
                commands = state->commands;
            }
            const bool taken = act(commands);
            // The answer is built on the bus thread, the only one that uses the connection after
            // construction.
            state->send([call, taken](sd_bus*) {
                if (taken)
                    sd_bus_reply_method_return(call, "");
                else
                    sd_bus_reply_method_errorf(call, SD_BUS_ERROR_FAILED, "%s", refusal);
                sd_bus_message_unref(call);
            });
        });
        return 1;
    }

    void serve();
};

namespace {

using State = MprisService::State;
using Commands = MprisService::Commands;

State& stateOf(void* userdata) {
    return *static_cast<State*>(userdata);
}

int getFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 0);
}

int getTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
}

int getOne(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "d", 1.0);
}

int getIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", identity);
}

// Appends an "as" of length 0, an empty array.
int getNone(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "as", 0);
}

int getStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error*) {
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    return sd_bus_message_append(reply, "s", statusText(state.status));
}

int getHasTrack(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    return sd_bus_message_append(reply, "b", state.track ? 1 : 0);
}

int getPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    return sd_bus_message_append(reply, "x", microseconds(state.position()));
}

int getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    // Without a track the reply is an empty dictionary, opened and closed at once.
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0 || !state.track)
        return r < 0 ? r : sd_bus_message_close_container(reply);
    const auto& track = *state.track;
    const auto path = state.trackPath();
    // The id changes with trackNumber, as in /app/tolvane/take/3 for the third new track.
    r = appendEntry(reply, "mpris:trackid", "o", path.c_str());
    if (r >= 0)
        r = appendEntry(reply, "mpris:length", "x", microseconds(track.length));
    if (r >= 0 && track.artUrl)
        r = appendEntry(reply, "mpris:artUrl", "s", track.artUrl->c_str());
    if (r >= 0)
        r = appendEntry(reply, "xesam:title", "s", track.title.c_str());
    if (r >= 0)
        r = appendTexts(reply, "xesam:artist", track.artists);
    if (r >= 0)
        r = appendEntry(reply, "xesam:album", "s", track.album.c_str());
    if (r >= 0)
        r = sd_bus_message_close_container(reply);
    return r;
}

int onPlayPause(sd_bus_message* call, void* userdata, sd_bus_error*) {
    // A handler that is unset counts as no, so the caller gets the refusal error.
    return stateOf(userdata).command(call, [](const Commands& c) { return c.playPause && c.playPause(); });
}

int onPlay(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return stateOf(userdata).command(call, [](const Commands& c) { return c.play && c.play(); });
}

int onPause(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return stateOf(userdata).command(call, [](const Commands& c) { return c.pause && c.pause(); });
}

int onStop(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return stateOf(userdata).command(call, [](const Commands& c) { return c.stop && c.stop(); });
}

int moveTo(State& state, sd_bus_message* call, double seconds) {
    return state.command(call,
                         [seconds](const Commands& c) { return c.setPosition && c.setPosition(seconds); });
}

// For example, at position 30 s an offset of -45000000 gives max(-15, 0) = 0 s and +5000000 gives
// 35 s; the target is not cut to the track's length before reaching setPosition.
int onSeek(sd_bus_message* call, void* userdata, sd_bus_error*) {
    std::int64_t offset = 0;
    if (const int r = sd_bus_message_read(call, "x", &offset); r < 0)
        return r;
    auto& state = stateOf(userdata);
    double target = 0;
    {
        std::lock_guard lock(state.mutex);
        // Without a track there is nothing to seek in, as CanSeek says.
        if (!state.track)
            return sd_bus_reply_method_return(call, "");
        target = std::max(state.position() + static_cast<double>(offset) / 1e6, 0.0);
    }
    return moveTo(state, call, target);
}

// With a 180 s track, positions from 0 to 180000000 for the current id are passed on; every other
// call gets an empty answer and no command runs.
int onSetPosition(sd_bus_message* call, void* userdata, sd_bus_error*) {
    const char* path = nullptr;
    std::int64_t position = 0;
    if (const int r = sd_bus_message_read(call, "ox", &path, &position); r < 0)
        return r;
    auto& state = stateOf(userdata);
    {
        std::lock_guard lock(state.mutex);
        // A call for another track is stale, and one outside the track does nothing: both as MPRIS has it.
        if (!state.track || state.trackPath() != path || position < 0 ||
            position > microseconds(state.track->length))
            return sd_bus_reply_method_return(call, "");
    }
    return moveTo(state, call, static_cast<double>(position) / 1e6);
}

int onOpenUri(sd_bus_message*, void*, sd_bus_error* error) {
    return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "Tolvane opens no addresses");
}

constexpr auto constant = SD_BUS_VTABLE_PROPERTY_CONST;
constexpr auto changing = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

// Methods without a handler answer at once and do nothing: the properties say they cannot.
const sd_bus_vtable rootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", nullptr, 0),
    SD_BUS_METHOD("Quit", "", "", nullptr, 0),
    SD_BUS_PROPERTY("CanQuit", "b", getFalse, 0, constant),
    SD_BUS_PROPERTY("CanRaise", "b", getFalse, 0, constant),
    SD_BUS_PROPERTY("HasTrackList", "b", getFalse, 0, constant),
    SD_BUS_PROPERTY("Identity", "s", getIdentity, 0, constant),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", getNone, 0, constant),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", getNone, 0, constant),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable playerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", nullptr, 0),
    SD_BUS_METHOD("Previous", "", "", nullptr, 0),
    SD_BUS_METHOD("Pause", "", "", onPause, 0),
    SD_BUS_METHOD("PlayPause", "", "", onPlayPause, 0),
    SD_BUS_METHOD("Stop", "", "", onStop, 0),
    SD_BUS_METHOD("Play", "", "", onPlay, 0),
    SD_BUS_METHOD("Seek", "x", "", onSeek, 0),
    SD_BUS_METHOD("SetPosition", "ox", "", onSetPosition, 0),
    SD_BUS_METHOD("OpenUri", "s", "", onOpenUri, 0),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", getStatus, 0, changing),
    SD_BUS_PROPERTY("Rate", "d", getOne, 0, constant),
    SD_BUS_PROPERTY("Metadata", "a{sv}", getMetadata, 0, changing),
    SD_BUS_PROPERTY("Volume", "d", getOne, 0, constant),
    // Position moves on its own and is read when wanted; MPRIS says it sends no change.
    SD_BUS_PROPERTY("Position", "x", getPosition, 0, 0),
    SD_BUS_PROPERTY("MinimumRate", "d", getOne, 0, constant),
    SD_BUS_PROPERTY("MaximumRate", "d", getOne, 0, constant),
    SD_BUS_PROPERTY("CanGoNext", "b", getFalse, 0, constant),
    SD_BUS_PROPERTY("CanGoPrevious", "b", getFalse, 0, constant),
    SD_BUS_PROPERTY("CanPlay", "b", getHasTrack, 0, changing),
    SD_BUS_PROPERTY("CanPause", "b", getHasTrack, 0, changing),
    SD_BUS_PROPERTY("CanSeek", "b", getHasTrack, 0, changing),
    SD_BUS_PROPERTY("CanControl", "b", getTrue, 0, constant),
    SD_BUS_VTABLE_END,
};

/** Work that announces the player's properties `names` with their current values. */
Work announce(std::vector<std::string> names) {
    // Runs on the bus thread; the names become the null-terminated char* array sd-bus expects,
    // borrowed from the captured strings.
    return [names = std::move(names)](sd_bus* bus) {
        std::vector<char*> list;
        for (const auto& name : names)
            list.push_back(const_cast<char*>(name.c_str()));
        list.push_back(nullptr);
        sd_bus_emit_properties_changed_strv(bus, MprisService::objectPath, playerInterface, list.data());
    };
}

} // namespace

// Each round runs the queued work before checking stopping, so replies and announcements queued
// before the destructor still go out.
void MprisService::State::serve() {
    sd_bus* connection = bus.get();
    for (;;) {
        std::vector<Work> work;
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            // The queue is taken under the lock and run outside it, so other threads can keep
            // queueing while sd-bus calls run.
            work.swap(outbox);
            stop = stopping;
        }
        for (auto& item : work)
            item(connection);
        if (stop)
            break;
        // A positive result means a message was handled and more may be waiting, so the loop goes
        // round again without waiting; a negative one ends serving.
        const int processed = sd_bus_process(connection, nullptr);
        if (processed < 0)
            break;
        if (processed > 0)
            continue;
        // For example, a deadline 2500 µs away waits (2500 + 999) / 1000 = 3 ms: rounding up keeps
        // poll from returning just before the deadline, and waits are capped at 60 s.
        std::uint64_t until = UINT64_MAX;
        sd_bus_get_timeout(connection, &until);
        int timeout = -1;
        if (until != UINT64_MAX) {
            const auto now = monotonicMicroseconds();
            timeout = until <= now
                          ? 0
                          : static_cast<int>(std::min<std::uint64_t>((until - now + 999) / 1000, 60'000));
        }
        // Without a deadline the timeout stays -1 and poll waits until the bus or the eventfd has
        // something.
        pollfd fds[] = {{sd_bus_get_fd(connection), static_cast<short>(sd_bus_get_events(connection)), 0},
                        {wake.get(), POLLIN, 0}};
        ::poll(fds, 2, timeout);
        // Reading the eventfd sets its counter back to zero; left unread it would stay readable
        // and poll would return at once every round.
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wake.get(), &count, sizeof count);
        }
    }
    // Leaving the bus gives the name up at once; calls still waiting get the bus's own error.
    bus.reset();
}

// The bus, both vtables, the name and the eventfd are set up before the thread starts, so a throw
// leaves no thread; the thread gets its own copy of the shared_ptr.
MprisService::MprisService(Executor& executor, const Clock& clock)
    : state_(std::make_shared<State>(executor, clock)) {
    sd_bus* raw = nullptr;
    if (const int r = sd_bus_open_user(&raw); r < 0)
        throw Unavailable("cannot reach the session bus: " + errnoText(-r));
    state_->bus.reset(raw);
    sd_bus* bus = state_->bus.get();
    if (const int r =
            sd_bus_add_object_vtable(bus, nullptr, objectPath, rootInterface, rootTable, state_.get());
        r < 0)
        throw Unavailable("cannot offer the media player on the session bus: " + errnoText(-r));
    if (const int r =
            sd_bus_add_object_vtable(bus, nullptr, objectPath, playerInterface, playerTable, state_.get());
        r < 0)
        throw Unavailable("cannot offer the media player on the session bus: " + errnoText(-r));
    if (const int r = sd_bus_request_name(bus, busName, 0); r < 0)
        throw Unavailable(std::string("cannot take the name ") + busName +
                          " on the session bus: " + errnoText(-r));
    // Nonblocking, so a read in serve() can never stall the bus thread.
    state_->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!state_->wake)
        throw Unavailable("cannot serve the session bus: " + errnoText(errno));
    thread_ = std::thread([state = state_] { state->serve(); });
}

// The empty Work only wakes poll; serve() then runs what is queued, sees stopping and releases the
// bus before join returns.
MprisService::~MprisService() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->send([](sd_bus*) {});
    thread_.join();
}

// For example, with the same track last shown at 10 s and playing 4 s since, the counted position
// is 14; a new elapsed of 14.3 emits nothing, one of 20 emits Seeked with 20000000.
void MprisService::show(const Track& track, Status status, double elapsed) {
    std::vector<std::string> changed;
    std::optional<std::int64_t> seekedTo;
    {
        std::lock_guard lock(state_->mutex);
        const bool hadTrack = state_->track.has_value();
        const bool newTrack = !hadTrack || !sameTrack(*state_->track, track);
        if (!newTrack && std::fabs(elapsed - state_->position()) > seekTolerance)
            seekedTo = microseconds(std::max(elapsed, 0.0));
        // A new track gets a new number and so a new trackid; it never emits Seeked.
        if (newTrack)
            ++state_->trackNumber;
        if (!hadTrack || !sameMetadata(*state_->track, track))
            changed.emplace_back("Metadata");
        if (state_->status != status)
            changed.emplace_back("PlaybackStatus");
        // CanPlay, CanPause and CanSeek follow whether a track is shown, so they change only when
        // a track appears here or goes in clear().
        if (!hadTrack)
            changed.insert(changed.end(), {"CanPlay", "CanPause", "CanSeek"});
        state_->track = track;
        state_->status = status;
        state_->elapsed = elapsed;
        state_->shownAt = state_->clock.monotonicSeconds();
    }
    // The announcements are queued after the lock is released.
    if (!changed.empty())
        state_->send(announce(std::move(changed)));
    if (seekedTo)
        state_->send([to = *seekedTo](sd_bus* bus) {
            sd_bus_emit_signal(bus, objectPath, playerInterface, "Seeked", "x", to);
        });
}

// trackNumber is kept, so the next show() counts as a new track and gets a fresh id.
void MprisService::clear() {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->track)
            changed.insert(changed.end(), {"Metadata", "CanPlay", "CanPause", "CanSeek"});
        if (state_->status != Status::stopped)
            changed.emplace_back("PlaybackStatus");
        state_->track.reset();
        state_->status = Status::stopped;
        state_->elapsed = 0;
    }
    if (!changed.empty())
        state_->send(announce(std::move(changed)));
}

void MprisService::setCommands(Commands commands) {
    std::lock_guard lock(state_->mutex);
    state_->commands = std::move(commands);
}

} // namespace tolvane
