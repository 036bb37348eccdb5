/*
 * Keeps a catalogue of a PulseAudio server's objects and records devices through it. connect()
 * opens a context; once ready it subscribes to changes and asks for five lists, each list's end
 * counting listsPending_ down until the phase becomes ready. Server reports update catalogue_
 * through changing(), which edits under mutex_ and tells listeners after unlocking, while read()
 * answers under the same mutex and refuses until ready. AudioIOProcs' hooks open and close one
 * PulseRecordStream per device, and a lost stream marks its device lost. A failed or ended
 * connection clears the catalogue and schedules connect() again after retryInterval.
 */
#include "platform/audio/pulse/PulseAudioSystem.h"

#include "platform/audio/HostClock.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace tolvane {
namespace {

// The failure every read and create gives while the phase is not ready, built for whichever result
// type the caller returns.
template <typename Result>
Result noServer() {
    return Result::failure(audioNoSoundServer);
}

// Several libpulse requests are answered only through their callbacks, so the handle is dropped at
// once; a null handle means the request never started.
void release(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

// The facilities onEvent handles; a kind missing here would never be reported, and its catalogue
// entries would stay as first listed.
constexpr auto everything = static_cast<pa_subscription_mask_t>(
    PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_CLIENT |
    PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SERVER);

// Sources, sinks, clients, sink inputs and the server's defaults.
constexpr int listsAtConnection = 5;

} // namespace

// Notices are gathered under mutex_ but told only after it is released, so listeners_.notify never
// runs while the catalogue is locked.
template <typename Change>
auto PulseAudioSystem::changing(Change change) {
    PulseCatalogue::Notices notices;
    // A change that returns nothing is run for its notices alone; otherwise its result is kept
    // across the unlock and handed back after telling.
    if constexpr (std::is_void_v<decltype(change(catalogue_, notices))>) {
        {
            std::lock_guard lock(mutex_);
            change(catalogue_, notices);
        }
        tell(notices);
    } else {
        auto result = [&] {
            std::lock_guard lock(mutex_);
            return change(catalogue_, notices);
        }();
        tell(notices);
        return result;
    }
}

// Tells each distinct notice once, at its first place: notices A, B, A notify A then B. The search
// is quadratic in the count of notices.
void PulseAudioSystem::tell(const PulseCatalogue::Notices& notices) {
    for (auto notice = notices.begin(); notice != notices.end(); ++notice)
        if (std::find(notices.begin(), notice, *notice) == notice)
            listeners_.notify(notice->object, notice->property);
}

// The whole read runs under mutex_, so a result never mixes two states of the catalogue.
template <typename Read>
auto PulseAudioSystem::read(Read read) const {
    using Result = decltype(read(catalogue_));
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::ready)
        return noServer<Result>();
    return read(catalogue_);
}

// AudioIOProcs calls these hooks when a device's first procedure starts and its last one stops.
PulseAudioSystem::PulseAudioSystem(std::optional<std::string> server)
    : server_(std::move(server)),
      procs_({[this](AudioObjectID device, AudioIOProcID proc) { return startRecording(device, proc); },
              [this](AudioObjectID device) { stopRecording(device); }}) {
    bool connecting = false;
    // Without a working loop nothing can connect, so the phase is set to gone below and the wait
    // returns at once.
    if (loop_.valid()) {
        PulseMainLoop::Lock lock(loop_);
        // Connecting only begins here; readiness comes later from onContextState and listed() on
        // the loop's thread.
        connecting = connect();
        if (!connecting)
            retryLater();
    }
    std::unique_lock lock(mutex_);
    if (!connecting)
        phase_ = Phase::gone;
    // Returns when listing ends, the connection fails, or answerTime passes; in the last case the
    // object is built while still connecting and reads give audioNoSoundServer.
    phaseChanged_.wait_for(lock, answerTime,
                           [this] { return phase_ == Phase::ready || phase_ == Phase::gone; });
}

// streams_ is emptied under the loop's lock before recordings_ destroys the streams, so onEvent
// never walks a freed stream; the timer and context go before the loop stops.
PulseAudioSystem::~PulseAudioSystem() {
    {
        PulseMainLoop::Lock lock(loop_);
        streams_.clear();
    }
    recordings_.clear();
    {
        PulseMainLoop::Lock lock(loop_);
        if (retry_)
            loop_.api()->time_free(retry_);
        dropContext();
    }
    loop_.stop();
}

bool PulseAudioSystem::connect() {
    // A previous context must stop calling back into this object before a new one replaces it.
    dropContext();
    // The entries would otherwise wait forever for onLostTapChecked, which a dropped context never
    // calls.
    lostTaps_.clear(); // a dropped context answers nothing more
    {
        std::lock_guard lock(mutex_);
        phase_ = Phase::connecting;
    }
    const std::unique_ptr<pa_proplist, void (*)(pa_proplist*)> properties(pa_proplist_new(),
                                                                          pa_proplist_free);
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_NAME, "Tolvane");
    context_ = pa_context_new_with_proplist(loop_.api(), "Tolvane", properties.get());
    // False here or from pa_context_connect makes the caller schedule another attempt.
    if (!context_)
        return false;
    pa_context_set_state_callback(context_, &PulseAudioSystem::onContextState, this);
    pa_context_set_subscribe_callback(context_, &PulseAudioSystem::onEvent, this);
    // Starting a sound server is the session's business, not a recorder's.
    return pa_context_connect(context_, server_ ? server_->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                              nullptr) == 0;
}

void PulseAudioSystem::dropContext() {
    if (!context_)
        return;
    // Callbacks are detached first, so disconnecting cannot run onContextState or onEvent on a
    // context this object has let go.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_); // streams still open on it keep it until they close
    context_ = nullptr;
}

void PulseAudioSystem::retryLater() {
    timeval when;
    // The deadline is now plus retryInterval in microseconds: 1000 ms × PA_USEC_PER_MSEC gives
    // 1,000,000 µs.
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(retryInterval.count()) * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = loop_.api();
    // One timer event is kept and rearmed, so repeated failures never stack up timers.
    if (retry_)
        api->time_restart(retry_, &when);
    else
        retry_ = api->time_new(api, &when, &PulseAudioSystem::onRetry, this);
}

void PulseAudioSystem::onRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto& me = *static_cast<PulseAudioSystem*>(self);
    // Each failed start rearms the timer, so attempts repeat every retryInterval until one begins.
    if (!me.connect())
        me.retryLater();
}

bool PulseAudioSystem::connected() const {
    std::lock_guard lock(mutex_);
    return phase_ == Phase::ready;
}

// ---- Keeping up with the server (the loop's thread) ----

void PulseAudioSystem::onContextState(pa_context* context, void* self) {
    auto& me = *static_cast<PulseAudioSystem*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // The subscription is sent before the lists, so a change made while they are read is still
        // reported afterwards.
        release(pa_context_subscribe(context, everything, nullptr, nullptr));
        me.listEverything();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Phase and catalogue change together under the lock, so no read sees a gone server with
        // stale objects; the cleared objects' notices tell listeners they left.
        me.changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
            me.phase_ = Phase::gone;
            catalogue.clear(notices);
        });
        // Wakes a constructor still waiting, which then returns with the phase gone.
        me.phaseChanged_.notify_all();
        // A server that restarts, or starts after us, is found again; the context goes then, not
        // from inside its own callback.
        me.retryLater();
        break;
    default:
        break;
    }
}

template <typename Info, auto convert, auto update, bool listing>
void PulseAudioSystem::onInfo(pa_context*, const Info* info, int last, void* self) {
    auto& me = *static_cast<PulseAudioSystem*>(self);
    // last is 0 for each record, positive at the list's end and negative on failure; either of the
    // last two counts as one list answered while listing.
    if (last == 0 && info) {
        const auto record = convert(*info);
        me.changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
            (catalogue.*update)(record, notices);
        });
    } else if (listing) {
        me.listed();
    }
}

template <bool listing>
void PulseAudioSystem::onServerInfo(pa_context*, const pa_server_info* info, void* self) {
    auto& me = *static_cast<PulseAudioSystem*>(self);
    if (info)
        me.changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
            // A server without a default source stores an empty name.
            catalogue.setDefaultSource(info->default_source_name ? info->default_source_name : "", notices);
        });
    if (listing)
        me.listed();
}

void PulseAudioSystem::listEverything() {
    {
        std::lock_guard lock(mutex_);
        phase_ = Phase::listing;
        // The count is set before any request leaves, so an answer arriving early cannot drive it
        // below zero.
        listsPending_ = listsAtConnection;
    }
    // A request that could not be sent counts as answered at once; otherwise its list would hold
    // the phase in listing forever.
    const auto ask = [this](pa_operation* operation) {
        if (operation)
            pa_operation_unref(operation);
        else
            listed(); // nothing will answer it
    };
    ask(pa_context_get_source_info_list(
        context_, &onInfo<pa_source_info, &pulseSourceRecord, &PulseCatalogue::updateSource, true>, this));
    ask(pa_context_get_sink_info_list(
        context_, &onInfo<pa_sink_info, &pulseSinkRecord, &PulseCatalogue::updateSink, true>, this));
    ask(pa_context_get_client_info_list(
        context_, &onInfo<pa_client_info, &pulseClientRecord, &PulseCatalogue::updateClient, true>, this));
    ask(pa_context_get_sink_input_info_list(
        context_, &onInfo<pa_sink_input_info, &pulseSinkInputRecord, &PulseCatalogue::updateSinkInput, true>,
        this));
    ask(pa_context_get_server_info(context_, &onServerInfo<true>, this));
}

void PulseAudioSystem::listed() {
    {
        std::lock_guard lock(mutex_);
        // Only a connection still listing becomes ready; one that failed meanwhile stays gone.
        if (--listsPending_ == 0 && phase_ == Phase::listing)
            phase_ = Phase::ready;
    }
    phaseChanged_.notify_all();
}

void PulseAudioSystem::onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                               void* self) {
    auto& me = *static_cast<PulseAudioSystem*>(self);
    // Only a removal is handled from the index alone; anything else is asked for again.
    const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    const auto remove = [&](void (PulseCatalogue::*removal)(std::uint32_t, PulseCatalogue::Notices&),
                            void (PulseRecordStream::*told)(std::uint32_t) = nullptr) {
        me.changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
            (catalogue.*removal)(index, notices);
        });
        // After the catalogue, so a tap's owner finds the application gone when its device dies.
        if (told)
            for (PulseRecordStream* stream : me.streams_)
                (stream->*told)(index);
    };
    // What came or changed is asked for; the answer updates the catalogue when it arrives.
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
    case PA_SUBSCRIPTION_EVENT_SOURCE:
        if (removed)
            return remove(&PulseCatalogue::removeSource, &PulseRecordStream::sourceRemoved);
        return release(pa_context_get_source_info_by_index(
            context, index, &onInfo<pa_source_info, &pulseSourceRecord, &PulseCatalogue::updateSource, false>,
            self));
    case PA_SUBSCRIPTION_EVENT_SINK:
        // Sink removals update only the catalogue; no stream is told.
        if (removed)
            return remove(&PulseCatalogue::removeSink);
        return release(pa_context_get_sink_info_by_index(
            context, index, &onInfo<pa_sink_info, &pulseSinkRecord, &PulseCatalogue::updateSink, false>,
            self));
    case PA_SUBSCRIPTION_EVENT_CLIENT:
        if (removed)
            return remove(&PulseCatalogue::removeClient);
        return release(pa_context_get_client_info(
            context, index, &onInfo<pa_client_info, &pulseClientRecord, &PulseCatalogue::updateClient, false>,
            self));
    case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
        if (removed)
            return remove(&PulseCatalogue::removeSinkInput, &PulseRecordStream::sinkInputRemoved);
        return release(pa_context_get_sink_input_info(
            context, index,
            &onInfo<pa_sink_input_info, &pulseSinkInputRecord, &PulseCatalogue::updateSinkInput, false>,
            self));
    case PA_SUBSCRIPTION_EVENT_SERVER:
        // The server's report can change its default source, so the server info is read again,
        // without counting a list.
        return release(pa_context_get_server_info(context, &onServerInfo<false>, self));
    default:
        return;
    }
}

// ---- Reads ----

AudioResult<std::vector<AudioObjectID>> PulseAudioSystem::devices() {
    // Like every read below, answers from the catalogue under mutex_, or audioNoSoundServer until
    // listing has finished.
    return read([](const PulseCatalogue& c) { return AudioResult<std::vector<AudioObjectID>>(c.devices()); });
}

AudioResult<AudioObjectID> PulseAudioSystem::deviceForUID(const std::string& uid) {
    return read([&](const PulseCatalogue& c) { return c.deviceForUID(uid); });
}

AudioResult<AudioObjectID> PulseAudioSystem::defaultInputDevice() {
    return read([](const PulseCatalogue& c) { return c.defaultInputDevice(); });
}

AudioResult<std::vector<AudioObjectID>> PulseAudioSystem::processes() {
    return read(
        [](const PulseCatalogue& c) { return AudioResult<std::vector<AudioObjectID>>(c.processes()); });
}

AudioResult<AudioObjectID> PulseAudioSystem::processForPID(std::int32_t pid) {
    return read([&](const PulseCatalogue& c) { return c.processForPID(pid); });
}

AudioResult<std::string> PulseAudioSystem::deviceUID(AudioObjectID device) {
    return read([&](const PulseCatalogue& c) { return c.deviceUID(device); });
}

AudioResult<std::string> PulseAudioSystem::deviceName(AudioObjectID device) {
    return read([&](const PulseCatalogue& c) { return c.deviceName(device); });
}

AudioResult<AudioTransportType> PulseAudioSystem::transportType(AudioObjectID device) {
    return read([&](const PulseCatalogue& c) { return c.transportType(device); });
}

AudioResult<std::vector<std::uint32_t>> PulseAudioSystem::streamConfiguration(AudioObjectID device,
                                                                              AudioScope scope) {
    return read([&](const PulseCatalogue& c) { return c.streamConfiguration(device, scope); });
}

AudioResult<double> PulseAudioSystem::nominalSampleRate(AudioObjectID device) {
    return read([&](const PulseCatalogue& c) { return c.nominalSampleRate(device); });
}

AudioResult<bool> PulseAudioSystem::isAlive(AudioObjectID device) {
    return read([&](const PulseCatalogue& c) { return c.isAlive(device); });
}

AudioResult<std::vector<AudioObjectID>> PulseAudioSystem::streams(AudioObjectID device, AudioScope scope) {
    return read([&](const PulseCatalogue& c) { return c.streams(device, scope); });
}

AudioResult<AudioTerminalType> PulseAudioSystem::terminalType(AudioObjectID stream) {
    return read([&](const PulseCatalogue& c) { return c.terminalType(stream); });
}

AudioResult<std::int32_t> PulseAudioSystem::processPID(AudioObjectID process) {
    return read([&](const PulseCatalogue& c) { return c.processPID(process); });
}

AudioResult<std::string> PulseAudioSystem::processBundleID(AudioObjectID process) {
    return read([&](const PulseCatalogue& c) { return c.processBundleID(process); });
}

AudioResult<std::string> PulseAudioSystem::applicationName(std::int32_t pid) {
    return read([&](const PulseCatalogue& c) { return c.applicationName(pid); });
}

AudioResult<bool> PulseAudioSystem::processIsRunningOutput(AudioObjectID process) {
    return read([&](const PulseCatalogue& c) { return c.processIsRunningOutput(process); });
}

AudioResult<std::vector<AudioObjectID>> PulseAudioSystem::processOutputDevices(AudioObjectID process) {
    return read([&](const PulseCatalogue& c) { return c.processOutputDevices(process); });
}

AudioResult<AudioObjectID> PulseAudioSystem::monitoredOutput(const std::string& monitorUID) {
    return read([&](const PulseCatalogue& c) { return c.monitoredOutput(monitorUID); });
}

AudioResult<std::string> PulseAudioSystem::defaultMonitor() {
    return read([](const PulseCatalogue& c) { return c.defaultMonitor(); });
}

AudioResult<std::string> PulseAudioSystem::tapUID(AudioObjectID tap) {
    return read([&](const PulseCatalogue& c) { return c.tapUID(tap); });
}

AudioResult<AudioStreamFormat> PulseAudioSystem::tapFormat(AudioObjectID tap) {
    return read([&](const PulseCatalogue& c) { return c.tapFormat(tap); });
}

std::uint64_t PulseAudioSystem::hostTime() const noexcept {
    return hostClockNow();
}

// hostClockNow already counts nanoseconds, so a tick converts one to one.
HostTimebase PulseAudioSystem::hostTimebase() const noexcept {
    return {1, 1};
}

// ---- I/O procedures ----

AudioResult<AudioIOProcID> PulseAudioSystem::createIOProc(AudioObjectID device, AudioIOProc proc,
                                                          void* context, AudioLatency latency) {
    // The device is looked up first, so an unknown device or a missing server fails before any
    // procedure exists.
    const auto known = read([&](const PulseCatalogue& c) { return c.deviceUID(device); });
    if (!known)
        return AudioResult<AudioIOProcID>::failure(known.status());
    auto created = procs_.create(device, proc, context);
    if (created) {
        std::lock_guard lock(mutex_);
        // Kept for startRecording, which opens the device's stream with the latency of whichever
        // procedure starts it.
        latencies_[*created] = latency;
    }
    return created;
}

AudioStatus PulseAudioSystem::startDevice(AudioObjectID device, AudioIOProcID proc) {
    return procs_.start(device, proc);
}

AudioStatus PulseAudioSystem::stopDevice(AudioObjectID device, AudioIOProcID proc) {
    return procs_.stop(device, proc);
}

AudioStatus PulseAudioSystem::destroyIOProc(AudioObjectID device, AudioIOProcID proc) {
    const AudioStatus status = procs_.destroy(device, proc);
    // The stored latency is dropped only when the procedure really went away.
    if (status == audioNoError) {
        std::lock_guard lock(mutex_);
        latencies_.erase(proc);
    }
    return status;
}

AudioStatus PulseAudioSystem::startRecording(AudioObjectID device, AudioIOProcID proc) {
    PulseCatalogue::RecordTarget target;
    AudioLatency latency = AudioLatency::low;
    {
        // Target and latency are copied under mutex_, which is released before open() waits up to
        // answerTime for the server.
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::ready)
            return audioNoSoundServer;
        auto found = catalogue_.recordTarget(device);
        if (!found)
            return found.status();
        target = std::move(found).value();
        if (const auto asked = latencies_.find(proc); asked != latencies_.end())
            latency = asked->second;
    }
    auto stream = std::make_unique<PulseRecordStream>(
        loop_, context_, procs_, device,
        [this, device, followed = target.sinkInput](PulseRecordStream::Loss why) {
            recordingLost(device, followed, why);
        });
    {
        // Registered before opening, so a removal reported while the stream starts already reaches
        // it.
        PulseMainLoop::Lock lock(loop_);
        streams_.push_back(stream.get());
    }
    const AudioStatus status = stream->open(target, latency, answerTime);
    if (status != audioNoError) {
        PulseMainLoop::Lock lock(loop_);
        // The stream is unregistered before its unique_ptr destroys it on return.
        std::erase(streams_, stream.get());
        return status;
    }
    // Keyed by device, so each device has at most one stream.
    recordings_[device] = std::move(stream);
    return audioNoError;
}

void PulseAudioSystem::recordingLost(AudioObjectID device, std::optional<std::uint32_t> followed,
                                     PulseRecordStream::Loss why) {
    const auto lose = [&](bool streamGone) {
        changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
            if (streamGone)
                catalogue.removeSinkInput(*followed, notices);
            catalogue.markLost(device, notices);
        });
    };
    // A recording that followed no application stream only marks its device lost.
    if (!followed)
        return lose(false);
    // The application stream is known gone, so it leaves the catalogue along with the device.
    if (why == PulseRecordStream::Loss::targetGone)
        return lose(true);
    // The server ends a tap's recording the moment the application's stream goes, but reports the
    // stream gone only later. Asked now, it answers after that report: so the process has left
    // the list before the tap reports itself dead, and its owner can tell a quit application from
    // one that merely moved its stream elsewhere.
    LostTap& check = lostTaps_.emplace_back(LostTap{this, device, *followed});
    pa_operation* asking =
        context_ ? pa_context_get_sink_input_info(context_, *followed, &onLostTapChecked, &check) : nullptr;
    // With no context or no request sent, no answer will come, so the device is marked lost at
    // once without removing the stream.
    if (!asking) {
        lostTaps_.pop_back();
        return lose(false);
    }
    pa_operation_unref(asking);
}

void PulseAudioSystem::onLostTapChecked(pa_context*, const pa_sink_input_info* info, int last,
                                        void* userdata) {
    auto& check = *static_cast<LostTap*>(userdata);
    PulseAudioSystem& me = *check.system;
    // A found stream still exists: its record is refreshed, and the entry waits for the list's
    // end.
    if (last == 0 && info) {
        const auto record = pulseSinkInputRecord(*info);
        me.changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
            catalogue.updateSinkInput(record, notices);
        });
        return;
    }
    // A negative last means the server could not report the stream, so it is taken as gone; a
    // positive one means it was found and stays.
    const bool gone = last < 0;
    // Copied before remove_if destroys the entry that check refers to.
    const AudioObjectID device = check.device;
    const std::uint32_t sinkInput = check.sinkInput;
    me.lostTaps_.remove_if([&](const LostTap& entry) { return &entry == &check; });
    me.changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
        if (gone)
            catalogue.removeSinkInput(sinkInput, notices);
        catalogue.markLost(device, notices);
    });
}

void PulseAudioSystem::stopRecording(AudioObjectID device) {
    // Unregistered under the loop's lock first, so onEvent cannot reach the stream while
    // recordings_ destroys it.
    if (const auto recording = recordings_.find(device); recording != recordings_.end()) {
        PulseMainLoop::Lock lock(loop_);
        std::erase(streams_, recording->second.get());
    }
    recordings_.erase(device);
    changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
        catalogue.recordingEnded(device, notices);
    });
}

// ---- Listeners ----

AudioResult<AudioListenerID> PulseAudioSystem::addPropertyListener(AudioObjectID object,
                                                                   AudioProperty property, Executor& executor,
                                                                   Listener listener) {
    // The system object is there with or without a server.
    if (object != systemAudioObject) {
        // Any other object needs a ready server that knows it; the listener itself is added after
        // mutex_ is released.
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::ready)
            return noServer<AudioResult<AudioListenerID>>();
        if (!catalogue_.knows(object))
            return AudioResult<AudioListenerID>::failure(audioBadObject);
    }
    return listeners_.add(object, property, executor, std::move(listener));
}

AudioStatus PulseAudioSystem::removePropertyListener(AudioObjectID object, AudioProperty property,
                                                     AudioListenerID listener) {
    return listeners_.remove(object, property, listener);
}

// ---- Taps and aggregates ----

AudioResult<AudioObjectID> PulseAudioSystem::createProcessTap(const ProcessTapDescription& description) {
    // The phase is checked inside the same lock as the creation, so a server lost between the two
    // cannot slip through.
    return changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices&) {
        return phase_ == Phase::ready ? catalogue.createTap(description)
                                      : noServer<AudioResult<AudioObjectID>>();
    });
}

AudioStatus PulseAudioSystem::destroyProcessTap(AudioObjectID tap) {
    // No phase check: destroying a tap runs in any phase.
    return changing(
        [&](PulseCatalogue& catalogue, PulseCatalogue::Notices&) { return catalogue.destroyTap(tap); });
}

AudioResult<AudioObjectID>
PulseAudioSystem::createAggregateDevice(const AggregateDeviceDescription& description) {
    // Like taps, checked under the lock; notices of the new aggregate are told once the lock is
    // released.
    return changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
        return phase_ == Phase::ready ? catalogue.createAggregate(description, notices)
                                      : noServer<AudioResult<AudioObjectID>>();
    });
}

AudioStatus PulseAudioSystem::destroyAggregateDevice(AudioObjectID device) {
    // Works in any phase; the catalogue reports what the removal touched.
    return changing([&](PulseCatalogue& catalogue, PulseCatalogue::Notices& notices) {
        return catalogue.destroyAggregate(device, notices);
    });
}

} // namespace tolvane
