/*
 * Simulates the audio layer in memory. Devices, their streams, processes, taps and aggregate
 * devices live in maps keyed by object IDs from one counter, and order vectors give the listing
 * order. Each query goes through read(), which counts the call, applies any injected failure for
 * that call and object, and only then looks the object up, all under mutex_. Changes go through
 * changing(), which edits state under the lock, collects notices, and notifies listeners after
 * unlocking. I/O procedures live in ioProcs_, which deliver() feeds with the buffers of the player
 * that play() starts.
 */
#include "platform/audio/sim/SimAudioSystem.h"

#include "platform/audio/sim/SimAudioPlayer.h"
#include "platform/audio/sim/SimAudioScenario.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace tolvane {

namespace {

// Indexed by SimCall, so the order must follow the enum; the static_assert checks only the count.
constexpr std::string_view callNames[] = {
    "devices",
    "deviceForUID",
    "defaultInputDevice",
    "processes",
    "processForPID",
    "deviceUID",
    "deviceName",
    "transportType",
    "streamConfiguration",
    "nominalSampleRate",
    "isAlive",
    "streams",
    "terminalType",
    "processPID",
    "processBundleID",
    "applicationName",
    "processIsRunningOutput",
    "processOutputDevices",
    "monitoredOutput",
    "defaultMonitor",
    "createIOProc",
    "startDevice",
    "stopDevice",
    "destroyIOProc",
    "addPropertyListener",
    "removePropertyListener",
    "createProcessTap",
    "destroyProcessTap",
    "tapUID",
    "tapFormat",
    "createAggregateDevice",
    "destroyAggregateDevice",
};
static_assert(std::size(callNames) == std::size_t(SimCall::destroyAggregateDevice) + 1);

// Property names for listener journal entries, indexed by AudioProperty, with the same rule as
// callNames.
constexpr std::string_view propertyNames[] = {
    "devices",           "defaultInputDevice", "processes",           "deviceIsAlive",
    "nominalSampleRate", "deviceName",         "streamConfiguration", "processIsRunningOutput",
    "processDevices",
};
static_assert(std::size(propertyNames) == std::size_t(AudioProperty::processDevices) + 1);

// Used for a tap's format and an aggregate's rate when no device or tap supplies one.
constexpr double fallbackTapRate = 48000;
constexpr std::uint32_t mixdownChannels = 2;

template <typename T>
AudioResult<T> failed(AudioStatus status) {
    return AudioResult<T>::failure(status);
}

// Channel counts in stream order, as streamConfiguration reports them.
std::vector<std::uint32_t> channelCounts(const std::vector<SimAudioStream>& streams) {
    std::vector<std::uint32_t> counts;
    for (const auto& stream : streams)
        counts.push_back(stream.channels);
    return counts;
}

} // namespace

// call must be a real SimCall value; the index is not checked.
std::string_view simCallName(SimCall call) {
    return callNames[std::size_t(call)];
}

SimAudioSystem::SimAudioSystem() = default;
SimAudioSystem::~SimAudioSystem() {
    // The player delivers into this object, so it stops before anything else goes.
    player_.reset();
}

// ---- Changing the simulated hardware ----

template <typename Change>
auto SimAudioSystem::changing(Change change) {
    // Notices collected during the change are sent only after the lock is released, so listeners
    // hear of a change that is complete.
    std::vector<Notice> notices;
    const auto tell = [&] {
        for (const auto& notice : notices)
            listeners_.notify(notice.object, notice.property);
    };
    // Changes that return nothing and changes that return a value take separate branches, because
    // a void result cannot be stored.
    if constexpr (std::is_void_v<decltype(change(notices))>) {
        {
            std::lock_guard lock(mutex_);
            change(notices);
        }
        tell();
    } else {
        // If change throws, the lock is released and no notice is sent.
        auto result = [&] {
            std::lock_guard lock(mutex_);
            return change(notices);
        }();
        tell();
        return result;
    }
}

AudioObjectID SimAudioSystem::addDevice(SimAudioDevice description) {
    return changing([&](std::vector<Notice>& notices) {
        // One counter serves devices, streams, processes, taps and aggregates, so an ID is never
        // shared or reused.
        const auto id = nextObject_++;
        // Listed and with no aggregate description; assignStreams then gives its streams the IDs
        // that follow the device's own.
        Device device{std::move(description), {}, {}, true, std::nullopt};
        assignStreams(id, device);
        devices_.emplace(id, std::move(device));
        deviceOrder_.push_back(id);
        notices.push_back({systemAudioObject, AudioProperty::devices});
        return id;
    });
}

// The device stays in devices_, unlisted and dead, so listedDevice no longer finds it but device()
// still returns it. A repeated removal does nothing, and at() throws for an ID never added.
void SimAudioSystem::removeDevice(AudioObjectID id) {
    changing([&](std::vector<Notice>& notices) {
        auto& device = devices_.at(id);
        if (!device.listed)
            return;
        device.listed = false;
        device.description.alive = false;
        std::erase(deviceOrder_, id);
        notices.push_back({id, AudioProperty::deviceIsAlive});
        notices.push_back({systemAudioObject, AudioProperty::devices});
        // Losing the default input clears the default and sends a second system notice.
        if (defaultInput_ == id) {
            defaultInput_ = noAudioObject;
            notices.push_back({systemAudioObject, AudioProperty::defaultInputDevice});
        }
    });
}

// Replaces the whole description and sends one notice for each property that differs. A stream
// change reassigns stream IDs, so the old stream IDs stop resolving.
void SimAudioSystem::changeDevice(AudioObjectID id, SimAudioDevice description) {
    changing([&](std::vector<Notice>& notices) {
        auto& device = devices_.at(id);
        const auto old = std::exchange(device.description, std::move(description));
        const auto& now = device.description;
        if (old.name != now.name)
            notices.push_back({id, AudioProperty::deviceName});
        if (old.inputStreams != now.inputStreams || old.outputStreams != now.outputStreams) {
            assignStreams(id, device);
            notices.push_back({id, AudioProperty::streamConfiguration});
        }
        if (old.nominalSampleRate != now.nominalSampleRate)
            notices.push_back({id, AudioProperty::nominalSampleRate});
        if (old.alive != now.alive)
            notices.push_back({id, AudioProperty::deviceIsAlive});
    });
}

// Returns a copy taken under the lock. It throws for an ID never added but answers for removed
// devices.
SimAudioDevice SimAudioSystem::device(AudioObjectID id) const {
    std::lock_guard lock(mutex_);
    return devices_.at(id).description;
}

// Goes through changeDevice, so a notice is sent only when the rate actually differs.
void SimAudioSystem::setNominalSampleRate(AudioObjectID id, double rate) {
    auto description = device(id);
    description.nominalSampleRate = rate;
    changeDevice(id, std::move(description));
}

void SimAudioSystem::setAlive(AudioObjectID id, bool alive) {
    auto description = device(id);
    description.alive = alive;
    changeDevice(id, std::move(description));
}

// noAudioObject clears the default. Only listed devices are accepted, and a notice is sent only
// when the value changes.
void SimAudioSystem::setDefaultInputDevice(AudioObjectID id) {
    changing([&](std::vector<Notice>& notices) {
        if (id != noAudioObject && !listedDevice(id))
            throw std::out_of_range("no such simulated device");
        if (std::exchange(defaultInput_, id) != id)
            notices.push_back({systemAudioObject, AudioProperty::defaultInputDevice});
    });
}

AudioObjectID SimAudioSystem::addProcess(SimAudioProcess process) {
    return changing([&](std::vector<Notice>& notices) {
        const auto id = nextObject_++;
        processes_.emplace(id, std::move(process));
        processOrder_.push_back(id);
        notices.push_back({systemAudioObject, AudioProperty::processes});
        return id;
    });
}

// Throws for an unknown process, unlike removeDevice, which ignores a repeat.
void SimAudioSystem::removeProcess(AudioObjectID id) {
    changing([&](std::vector<Notice>& notices) {
        if (processes_.erase(id) == 0)
            throw std::out_of_range("no such simulated process");
        std::erase(processOrder_, id);
        notices.push_back({systemAudioObject, AudioProperty::processes});
        // A tap has nothing left to carry: its aggregate stays listed but is dead, as a real one is.
        for (const auto device : deviceOrder_) {
            auto& entry = devices_.at(device);
            // Only listed, alive aggregates that name a tap are checked, so each dead aggregate is
            // reported once.
            if (!entry.aggregate || entry.aggregate->taps.empty() || !entry.description.alive)
                continue;
            // The aggregate's first tap is matched by uuid against the taps still in taps_, so an
            // aggregate whose tap was destroyed stays alive.
            const auto tapped = std::any_of(taps_.begin(), taps_.end(), [&](const auto& tap) {
                return tap.second.description.uuid == entry.aggregate->taps.front().uid &&
                       std::ranges::count(tap.second.description.processes, id) > 0;
            });
            if (tapped) {
                entry.description.alive = false;
                notices.push_back({device, AudioProperty::deviceIsAlive});
            }
        }
    });
}

void SimAudioSystem::changeProcess(AudioObjectID id, SimAudioProcess description) {
    changing([&](std::vector<Notice>& notices) {
        auto& process = processes_.at(id);
        const auto old = std::exchange(process, std::move(description));
        if (old.runningOutput != process.runningOutput)
            notices.push_back({id, AudioProperty::processIsRunningOutput});
        // Only runningOutput and outputDevices are compared; other differences send no notice.
        if (old.outputDevices != process.outputDevices)
            notices.push_back({id, AudioProperty::processDevices});
    });
}

// ---- Failures and observation ----

void SimAudioSystem::fail(SimCall call, AudioObjectID object, AudioStatus status) {
    std::lock_guard lock(mutex_);
    // audioNoError is stored as audioUnspecifiedError, so an injected failure always fails.
    // Failures stay until clearFailures.
    failures_.push_back({call, object, status == audioNoError ? audioUnspecifiedError : status});
}

void SimAudioSystem::clearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

std::vector<std::string> SimAudioSystem::journal() const {
    std::lock_guard lock(mutex_);
    return journal_;
}

void SimAudioSystem::clearJournal() {
    std::lock_guard lock(mutex_);
    journal_.clear();
}

// Counts only the calls made through read(); calls journaled by record() appear in the journal
// instead.
std::size_t SimAudioSystem::readCount(SimCall call) const {
    std::lock_guard lock(mutex_);
    const auto found = readCounts_.find(call);
    return found == readCounts_.end() ? 0 : found->second;
}

std::size_t SimAudioSystem::listenerCount() const {
    return listeners_.size();
}

std::size_t SimAudioSystem::ioProcCount() const {
    return ioProcs_.size();
}

bool SimAudioSystem::isRunning(AudioObjectID device) const {
    return ioProcs_.running(device);
}

std::optional<ProcessTapDescription> SimAudioSystem::tapDescription(AudioObjectID tap) const {
    std::lock_guard lock(mutex_);
    const auto found = taps_.find(tap);
    if (found == taps_.end())
        return std::nullopt;
    return found->second.description;
}

std::optional<AggregateDeviceDescription> SimAudioSystem::aggregateDescription(AudioObjectID device) const {
    std::lock_guard lock(mutex_);
    const auto* found = listedDevice(device);
    // Unlisted and removed devices answer nullopt, as non-aggregates do.
    return found ? found->aggregate : std::nullopt;
}

// The aggregate's first tap entry is matched by uid against tap uuids. The result is noAudioObject
// for an unlisted device, a non-aggregate, an aggregate without taps, or a tap already destroyed.
AudioObjectID SimAudioSystem::tapOfAggregate(AudioObjectID device) const {
    std::lock_guard lock(mutex_);
    const auto* found = listedDevice(device);
    if (!found || !found->aggregate || found->aggregate->taps.empty())
        return noAudioObject;
    for (const auto& [id, tap] : taps_)
        if (tap.description.uuid == found->aggregate->taps.front().uid)
            return id;
    return noAudioObject;
}

// Applies to taps created afterwards; existing taps keep the format they were given.
void SimAudioSystem::setTapFormat(std::optional<AudioStreamFormat> format) {
    std::lock_guard lock(mutex_);
    tapFormat_ = format;
}

// ---- The real-time side ----

std::size_t SimAudioSystem::deliver(AudioObjectID device, const AudioBufferList& buffers,
                                    const AudioTimeStamp& timeStamp) {
    // No lock and no failure check: the buffers go straight to ioProcs_, as an I/O thread's would.
    return ioProcs_.deliver(device, buffers, timeStamp);
}

void SimAudioSystem::setHostTime(std::uint64_t ticks) {
    hostTime_.store(ticks);
}

void SimAudioSystem::advanceHostTime(std::uint64_t ticks) {
    hostTime_.fetch_add(ticks);
}

void SimAudioSystem::useRealHostClock(bool on) {
    realHostClock_.store(on);
}

std::uint64_t SimAudioSystem::hostTime() const noexcept {
    // Uses the real clock once useRealHostClock(true) has been called, and otherwise the counter
    // that setHostTime and advanceHostTime move.
    return realHostClock_.load() ? hostClockNow() : hostTime_.load();
}

HostTimebase SimAudioSystem::hostTimebase() const noexcept {
    // Ticks are used as they are: the timebase is one to one.
    return {1, 1};
}

// A system plays one scenario: it applies the scenario, switches to the real host clock, and
// starts a real-time player.
void SimAudioSystem::play(const SimAudioScenario& scenario) {
    if (player_)
        throw std::logic_error("a simulated system plays one scenario");
    auto objects = scenario.applyTo(*this);
    useRealHostClock(true);
    player_ = std::make_unique<SimAudioPlayer>(*this, scenario, std::move(objects));
}

std::unique_ptr<SimAudioSystem> SimAudioSystem::fromScenarioFile(const std::filesystem::path& path) {
    const auto scenario = SimAudioScenario::load(path);
    auto system = std::make_unique<SimAudioSystem>();
    system->play(scenario);
    return system;
}

// ---- The system object ----

template <typename T, typename Read>
AudioResult<T> SimAudioSystem::read(SimCall call, AudioObjectID object, Read lookup) const {
    // The order is count, then injected failure, then lookup. A failure therefore applies even to
    // an object that does not exist, and the count includes failed calls.
    std::lock_guard lock(mutex_);
    ++readCounts_[call];
    if (const auto status = failure(call, object))
        return failed<T>(*status);
    return lookup();
}

template <typename T, typename Read>
AudioResult<T> SimAudioSystem::readDevice(SimCall call, AudioObjectID id, Read lookup) const {
    // After the failure check, an unknown or unlisted device answers audioBadObject.
    return this->read<T>(call, id, [&]() -> AudioResult<T> {
        const auto* device = listedDevice(id);
        if (!device)
            return failed<T>(audioBadObject);
        return lookup(*device);
    });
}

template <typename T, typename Read>
AudioResult<T> SimAudioSystem::readProcess(SimCall call, AudioObjectID id, Read lookup) const {
    return this->read<T>(call, id, [&]() -> AudioResult<T> {
        const auto found = processes_.find(id);
        if (found == processes_.end())
            return failed<T>(audioBadObject);
        return lookup(found->second);
    });
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::devices() {
    // Only listed devices appear, in the order they were added.
    return read<std::vector<AudioObjectID>>(SimCall::devices, systemAudioObject,
                                            [&] { return deviceOrder_; });
}

// Searches listed devices only, so a removed device with the same uid is not found.
AudioResult<AudioObjectID> SimAudioSystem::deviceForUID(const std::string& uid) {
    return read<AudioObjectID>(SimCall::deviceForUID, systemAudioObject, [&]() -> AudioResult<AudioObjectID> {
        for (const auto id : deviceOrder_)
            if (devices_.at(id).description.uid == uid)
                return id;
        return failed<AudioObjectID>(audioBadObject);
    });
}

// With no default set, the call answers audioBadObject.
AudioResult<AudioObjectID> SimAudioSystem::defaultInputDevice() {
    return read<AudioObjectID>(SimCall::defaultInputDevice, systemAudioObject,
                               [&]() -> AudioResult<AudioObjectID> {
                                   if (defaultInput_ == noAudioObject)
                                       return failed<AudioObjectID>(audioBadObject);
                                   return defaultInput_;
                               });
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::processes() {
    return read<std::vector<AudioObjectID>>(SimCall::processes, systemAudioObject,
                                            [&] { return processOrder_; });
}

AudioResult<AudioObjectID> SimAudioSystem::processForPID(std::int32_t pid) {
    return read<AudioObjectID>(SimCall::processForPID, systemAudioObject,
                               [&]() -> AudioResult<AudioObjectID> {
                                   for (const auto id : processOrder_)
                                       if (processes_.at(id).pid == pid)
                                           return id;
                                   return failed<AudioObjectID>(audioBadObject);
                               });
}

// ---- Devices ----

AudioResult<std::string> SimAudioSystem::deviceUID(AudioObjectID id) {
    return readDevice<std::string>(SimCall::deviceUID, id, [](const Device& d) { return d.description.uid; });
}

AudioResult<std::string> SimAudioSystem::deviceName(AudioObjectID id) {
    return readDevice<std::string>(SimCall::deviceName, id,
                                   [](const Device& d) { return d.description.name; });
}

AudioResult<AudioTransportType> SimAudioSystem::transportType(AudioObjectID id) {
    return readDevice<AudioTransportType>(SimCall::transportType, id,
                                          [](const Device& d) { return d.description.transport; });
}

AudioResult<std::vector<std::uint32_t>> SimAudioSystem::streamConfiguration(AudioObjectID id,
                                                                            AudioScope scope) {
    using Counts = std::vector<std::uint32_t>;
    return readDevice<Counts>(SimCall::streamConfiguration, id, [&](const Device& d) -> AudioResult<Counts> {
        // The global scope has no streams; any scope other than input reads the outputs.
        if (scope == AudioScope::global)
            return failed<Counts>(audioUnknownProperty);
        return channelCounts(scope == AudioScope::input ? d.description.inputStreams
                                                        : d.description.outputStreams);
    });
}

AudioResult<double> SimAudioSystem::nominalSampleRate(AudioObjectID id) {
    return readDevice<double>(SimCall::nominalSampleRate, id,
                              [](const Device& d) { return d.description.nominalSampleRate; });
}

AudioResult<bool> SimAudioSystem::isAlive(AudioObjectID id) {
    return readDevice<bool>(SimCall::isAlive, id, [](const Device& d) { return d.description.alive; });
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::streams(AudioObjectID id, AudioScope scope) {
    using IDs = std::vector<AudioObjectID>;
    return readDevice<IDs>(SimCall::streams, id, [&](const Device& d) -> AudioResult<IDs> {
        if (scope == AudioScope::global)
            return failed<IDs>(audioUnknownProperty);
        return scope == AudioScope::input ? d.inputStreamIDs : d.outputStreamIDs;
    });
}

AudioResult<AudioTerminalType> SimAudioSystem::terminalType(AudioObjectID id) {
    // Stream IDs map to a device, a scope and an index. A stale stream ID, or one whose device was
    // removed, answers audioBadObject.
    return read<AudioTerminalType>(SimCall::terminalType, id, [&]() -> AudioResult<AudioTerminalType> {
        const auto found = streams_.find(id);
        const auto* device = found == streams_.end() ? nullptr : listedDevice(found->second.device);
        if (!device)
            return failed<AudioTerminalType>(audioBadObject);
        const auto& list = found->second.scope == AudioScope::input ? device->description.inputStreams
                                                                    : device->description.outputStreams;
        return list.at(found->second.index).terminal;
    });
}

// ---- Processes ----

AudioResult<std::int32_t> SimAudioSystem::processPID(AudioObjectID id) {
    return readProcess<std::int32_t>(SimCall::processPID, id, [](const SimAudioProcess& p) { return p.pid; });
}

AudioResult<std::string> SimAudioSystem::processBundleID(AudioObjectID id) {
    return readProcess<std::string>(SimCall::processBundleID, id,
                                    [](const SimAudioProcess& p) { return p.bundleID; });
}

AudioResult<std::string> SimAudioSystem::applicationName(std::int32_t pid) {
    // Looks processes up by pid rather than object ID, and failures match the pid converted to an
    // object ID. A process with no name answers audioBadObject, just as an unknown pid does.
    return read<std::string>(SimCall::applicationName, AudioObjectID(pid), [&]() -> AudioResult<std::string> {
        for (const auto id : processOrder_) {
            const auto& process = processes_.at(id);
            if (process.pid == pid && process.applicationName)
                return *process.applicationName;
        }
        return failed<std::string>(audioBadObject);
    });
}

AudioResult<bool> SimAudioSystem::processIsRunningOutput(AudioObjectID id) {
    return readProcess<bool>(SimCall::processIsRunningOutput, id,
                             [](const SimAudioProcess& p) { return p.runningOutput; });
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::processOutputDevices(AudioObjectID id) {
    return readProcess<std::vector<AudioObjectID>>(SimCall::processOutputDevices, id,
                                                   [](const SimAudioProcess& p) { return p.outputDevices; });
}

AudioResult<AudioObjectID> SimAudioSystem::monitoredOutput(const std::string&) {
    // The simulation has no monitors, so this and defaultMonitor always fail with audioBadObject,
    // after counting and the failure check.
    return read<AudioObjectID>(SimCall::monitoredOutput, systemAudioObject,
                               [] { return failed<AudioObjectID>(audioBadObject); });
}

AudioResult<std::string> SimAudioSystem::defaultMonitor() {
    return read<std::string>(SimCall::defaultMonitor, systemAudioObject,
                             [] { return failed<std::string>(audioBadObject); });
}

// ---- I/O procedures ----

AudioResult<AudioIOProcID> SimAudioSystem::createIOProc(AudioObjectID device, AudioIOProc proc, void* context,
                                                        AudioLatency) {
    {
        // The call is journaled, not counted in readCounts_. The lock is released before ioProcs_
        // creates the procedure.
        std::lock_guard lock(mutex_);
        record(SimCall::createIOProc, device);
        if (const auto status = failure(SimCall::createIOProc, device))
            return failed<AudioIOProcID>(*status);
        if (!listedDevice(device))
            return failed<AudioIOProcID>(audioBadObject);
    }
    return ioProcs_.create(device, proc, context);
}

// Shared by start, stop and destroy. Only start requires a listed, alive device, so a procedure
// can still be stopped or destroyed after its device is lost.
AudioStatus SimAudioSystem::checkIOProcCall(SimCall call, AudioObjectID device, bool needsLiveDevice) {
    std::lock_guard lock(mutex_);
    record(call, device);
    if (const auto status = failure(call, device))
        return *status;
    const auto* found = listedDevice(device);
    if (needsLiveDevice && (!found || !found->description.alive))
        return audioBadObject;
    return audioNoError;
}

AudioStatus SimAudioSystem::startDevice(AudioObjectID device, AudioIOProcID proc) {
    const auto status = checkIOProcCall(SimCall::startDevice, device, true);
    return status != audioNoError ? status : ioProcs_.start(device, proc);
}

AudioStatus SimAudioSystem::stopDevice(AudioObjectID device, AudioIOProcID proc) {
    const auto status = checkIOProcCall(SimCall::stopDevice, device, false);
    return status != audioNoError ? status : ioProcs_.stop(device, proc);
}

AudioStatus SimAudioSystem::destroyIOProc(AudioObjectID device, AudioIOProcID proc) {
    const auto status = checkIOProcCall(SimCall::destroyIOProc, device, false);
    return status != audioNoError ? status : ioProcs_.destroy(device, proc);
}

// ---- Listeners ----

AudioResult<AudioListenerID> SimAudioSystem::addPropertyListener(AudioObjectID object, AudioProperty property,
                                                                 Executor& executor, Listener listener) {
    std::lock_guard lock(mutex_);
    record(SimCall::addPropertyListener, object, propertyNames[std::size_t(property)]);
    if (const auto status = failure(SimCall::addPropertyListener, object))
        return failed<AudioListenerID>(*status);
    // Listeners attach only to the system object, listed devices or known processes; taps and
    // streams are refused.
    const bool known = object == systemAudioObject || listedDevice(object) || processes_.contains(object);
    if (!known)
        return failed<AudioListenerID>(audioBadObject);
    return listeners_.add(object, property, executor, std::move(listener));
}

AudioStatus SimAudioSystem::removePropertyListener(AudioObjectID object, AudioProperty property,
                                                   AudioListenerID listener) {
    {
        std::lock_guard lock(mutex_);
        record(SimCall::removePropertyListener, object, propertyNames[std::size_t(property)]);
        if (const auto status = failure(SimCall::removePropertyListener, object))
            return *status;
    }
    // The object is not checked here; ioProcs_-style bookkeeping in listeners_ decides the result.
    return listeners_.remove(object, property, listener);
}

// ---- Taps and aggregates ----

AudioResult<AudioObjectID> SimAudioSystem::createProcessTap(const ProcessTapDescription& description) {
    std::lock_guard lock(mutex_);
    // The failure is matched against the system object. A refused creation is journaled with
    // noAudioObject because no ID has been drawn.
    if (const auto status = failure(SimCall::createProcessTap, systemAudioObject)) {
        record(SimCall::createProcessTap, noAudioObject);
        return failed<AudioObjectID>(*status);
    }
    const auto id = nextObject_++;
    // The format is fixed at creation by formatFor.
    taps_.emplace(id, Tap{description, formatFor(description)});
    record(SimCall::createProcessTap, id);
    return id;
}

AudioStatus SimAudioSystem::destroyProcessTap(AudioObjectID tap) {
    std::lock_guard lock(mutex_);
    record(SimCall::destroyProcessTap, tap);
    if (const auto status = failure(SimCall::destroyProcessTap, tap))
        return *status;
    // Destroying a tap leaves any aggregate built on it listed, but tapOfAggregate no longer finds
    // the tap.
    return taps_.erase(tap) == 1 ? audioNoError : audioBadObject;
}

template <typename T, typename Read>
AudioResult<T> SimAudioSystem::readTap(SimCall call, AudioObjectID id, Read lookup) const {
    return this->read<T>(call, id, [&]() -> AudioResult<T> {
        const auto found = taps_.find(id);
        if (found == taps_.end())
            return failed<T>(audioBadObject);
        return lookup(found->second);
    });
}

AudioResult<std::string> SimAudioSystem::tapUID(AudioObjectID tap) {
    return readTap<std::string>(SimCall::tapUID, tap, [](const Tap& t) { return t.description.uuid; });
}

AudioResult<AudioStreamFormat> SimAudioSystem::tapFormat(AudioObjectID tap) {
    return readTap<AudioStreamFormat>(SimCall::tapFormat, tap, [](const Tap& t) { return t.format; });
}

AudioResult<AudioObjectID>
SimAudioSystem::createAggregateDevice(const AggregateDeviceDescription& description) {
    return changing([&](std::vector<Notice>& notices) -> AudioResult<AudioObjectID> {
        // Refusal order: an injected failure's status comes first, then audioIllegalOperation for
        // an empty uid or one a listed device already has.
        const auto uidTaken = std::any_of(deviceOrder_.begin(), deviceOrder_.end(), [&](AudioObjectID other) {
            return devices_.at(other).description.uid == description.uid;
        });
        auto refusal = failure(SimCall::createAggregateDevice, systemAudioObject);
        if (!refusal && (uidTaken || description.uid.empty()))
            refusal = audioIllegalOperation;
        if (refusal) {
            record(SimCall::createAggregateDevice, noAudioObject);
            return failed<AudioObjectID>(*refusal);
        }
        // Starts alive, with the aggregate transport, no streams and the fallback rate.
        SimAudioDevice device{
            description.uid, description.name, AudioTransportType::aggregate, {}, {}, fallbackTapRate, true};
        // Only the description's first tap is looked at. A match gives one input stream with the
        // tap's channel count and rate; with no match the device has no inputs and runs at 48000
        // Hz.
        for (const auto& [tapID, tap] : taps_) {
            if (!description.taps.empty() && tap.description.uuid == description.taps.front().uid) {
                device.inputStreams.push_back({tap.format.channelsPerFrame, AudioTerminalType::unknown});
                device.nominalSampleRate = tap.format.sampleRate;
                break;
            }
        }
        const auto id = nextObject_++;
        // The description is kept, and tapOfAggregate and removeProcess use it to find the tap.
        Device entry{std::move(device), {}, {}, true, description};
        assignStreams(id, entry);
        devices_.emplace(id, std::move(entry));
        deviceOrder_.push_back(id);
        record(SimCall::createAggregateDevice, id);
        notices.push_back({systemAudioObject, AudioProperty::devices});
        return id;
    });
}

// The lock is released before removeDevice takes it again. The aggregate then leaves the list,
// goes dead and sends notices like an unplugged device.
AudioStatus SimAudioSystem::destroyAggregateDevice(AudioObjectID id) {
    {
        std::lock_guard lock(mutex_);
        record(SimCall::destroyAggregateDevice, id);
        if (const auto status = failure(SimCall::destroyAggregateDevice, id))
            return *status;
        const auto* device = listedDevice(id);
        if (!device || !device->aggregate)
            return audioBadObject;
    }
    removeDevice(id);
    return audioNoError;
}

// ---- Helpers ----

std::optional<AudioStatus> SimAudioSystem::failure(SimCall call, AudioObjectID object) const {
    // The first matching failure in the order added wins, and noAudioObject in a failure matches
    // every object.
    for (const auto& failure : failures_)
        if (failure.call == call && (failure.object == noAudioObject || failure.object == object))
            return failure.status;
    return std::nullopt;
}

// Entries read as the call name, the object ID and an optional detail, for example "startDevice
// 7".
void SimAudioSystem::record(SimCall call, AudioObjectID object, std::string_view detail) {
    auto entry = std::string(simCallName(call)) + " " + std::to_string(object);
    if (!detail.empty())
        entry.append(" ").append(detail);
    journal_.push_back(std::move(entry));
}

// Removed devices stay in devices_ but are not returned, which is how every query hides them.
const SimAudioSystem::Device* SimAudioSystem::listedDevice(AudioObjectID id) const {
    const auto found = devices_.find(id);
    return found != devices_.end() && found->second.listed ? &found->second : nullptr;
}

// Old stream IDs leave streams_ before new ones are drawn, so stream IDs change on every
// reassignment. Example: a device given ID 5 with two inputs and one output gets input streams 6
// and 7 and output stream 8.
void SimAudioSystem::assignStreams(AudioObjectID id, Device& device) {
    for (const auto stream : device.inputStreamIDs)
        streams_.erase(stream);
    for (const auto stream : device.outputStreamIDs)
        streams_.erase(stream);
    device.inputStreamIDs.clear();
    device.outputStreamIDs.clear();
    for (std::size_t i = 0; i < device.description.inputStreams.size(); ++i) {
        device.inputStreamIDs.push_back(nextObject_);
        streams_.emplace(nextObject_++, Stream{id, AudioScope::input, i});
    }
    for (std::size_t i = 0; i < device.description.outputStreams.size(); ++i) {
        device.outputStreamIDs.push_back(nextObject_);
        streams_.emplace(nextObject_++, Stream{id, AudioScope::output, i});
    }
}

// Precedence: the format set by setTapFormat, else the rate of the device the tap listens to, else
// 48000 Hz stereo.
AudioStreamFormat SimAudioSystem::formatFor(const ProcessTapDescription& description) const {
    if (tapFormat_)
        return *tapFormat_;
    AudioStreamFormat format{fallbackTapRate, mixdownChannels, true};
    const Device* device = nullptr;
    if (description.kind == ProcessTapDescription::Kind::deviceStream) {
        // Every listed device is checked, so when uids repeat, the last match wins.
        for (const auto id : deviceOrder_)
            if (devices_.at(id).description.uid == description.deviceUID)
                device = &devices_.at(id);
    } else if (!description.processes.empty()) {
        // A process tap uses only its first process's first output device, and that device must be
        // listed.
        const auto process = processes_.find(description.processes.front());
        if (process != processes_.end() && !process->second.outputDevices.empty())
            device = listedDevice(process->second.outputDevices.front());
    }
    if (!device)
        return format;
    format.sampleRate = device->description.nominalSampleRate;
    const auto& outputs = device->description.outputStreams;
    // Only a device-stream tap with a valid stream index takes that output stream's channel count;
    // a process tap keeps 2 channels at the device's rate.
    if (description.kind == ProcessTapDescription::Kind::deviceStream && description.stream < outputs.size())
        format.channelsPerFrame = outputs[description.stream].channels;
    return format;
}

} // namespace tolvane
