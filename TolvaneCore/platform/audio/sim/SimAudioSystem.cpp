#include "platform/audio/sim/SimAudioSystem.h"

#include <algorithm>
#include <stdexcept>

namespace tolvane {

namespace {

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

constexpr std::string_view propertyNames[] = {
    "devices",           "defaultInputDevice", "processes",           "deviceIsAlive",
    "nominalSampleRate", "deviceName",         "streamConfiguration", "processIsRunningOutput",
    "processDevices",
};
static_assert(std::size(propertyNames) == std::size_t(AudioProperty::processDevices) + 1);

constexpr double fallbackTapRate = 48000;
constexpr std::uint32_t mixdownChannels = 2;

template <typename T>
AudioResult<T> failed(AudioStatus status) {
    return AudioResult<T>::failure(status);
}

std::vector<std::uint32_t> channelCounts(const std::vector<SimAudioStream>& streams) {
    std::vector<std::uint32_t> counts;
    for (const auto& stream : streams)
        counts.push_back(stream.channels);
    return counts;
}

} // namespace

std::string_view simCallName(SimCall call) {
    return callNames[std::size_t(call)];
}

SimAudioSystem::SimAudioSystem() = default;
SimAudioSystem::~SimAudioSystem() = default;

// ---- Changing the simulated hardware ----

AudioObjectID SimAudioSystem::addDevice(SimAudioDevice description) {
    std::vector<Notice> notices;
    AudioObjectID id;
    {
        std::lock_guard lock(mutex_);
        id = nextObject_++;
        Device device{std::move(description), {}, {}, true, std::nullopt};
        assignStreams(id, device);
        devices_.emplace(id, std::move(device));
        deviceOrder_.push_back(id);
        collect(systemAudioObject, AudioProperty::devices, notices);
    }
    post(notices);
    return id;
}

void SimAudioSystem::removeDevice(AudioObjectID id) {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        auto& device = devices_.at(id);
        if (!device.listed)
            return;
        device.listed = false;
        device.description.alive = false;
        std::erase(deviceOrder_, id);
        collect(id, AudioProperty::deviceIsAlive, notices);
        collect(systemAudioObject, AudioProperty::devices, notices);
        if (defaultInput_ == id) {
            defaultInput_ = noAudioObject;
            collect(systemAudioObject, AudioProperty::defaultInputDevice, notices);
        }
    }
    post(notices);
}

void SimAudioSystem::changeDevice(AudioObjectID id, SimAudioDevice description) {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        auto& device = devices_.at(id);
        const auto old = std::exchange(device.description, std::move(description));
        const auto& now = device.description;
        if (old.name != now.name)
            collect(id, AudioProperty::deviceName, notices);
        if (old.inputStreams != now.inputStreams || old.outputStreams != now.outputStreams) {
            assignStreams(id, device);
            collect(id, AudioProperty::streamConfiguration, notices);
        }
        if (old.nominalSampleRate != now.nominalSampleRate)
            collect(id, AudioProperty::nominalSampleRate, notices);
        if (old.alive != now.alive)
            collect(id, AudioProperty::deviceIsAlive, notices);
    }
    post(notices);
}

SimAudioDevice SimAudioSystem::device(AudioObjectID id) const {
    std::lock_guard lock(mutex_);
    return devices_.at(id).description;
}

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

void SimAudioSystem::setDefaultInputDevice(AudioObjectID id) {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        if (id != noAudioObject && !listedDevice(id))
            throw std::out_of_range("no such simulated device");
        if (std::exchange(defaultInput_, id) != id)
            collect(systemAudioObject, AudioProperty::defaultInputDevice, notices);
    }
    post(notices);
}

AudioObjectID SimAudioSystem::addProcess(SimAudioProcess process) {
    std::vector<Notice> notices;
    AudioObjectID id;
    {
        std::lock_guard lock(mutex_);
        id = nextObject_++;
        processes_.emplace(id, std::move(process));
        processOrder_.push_back(id);
        collect(systemAudioObject, AudioProperty::processes, notices);
    }
    post(notices);
    return id;
}

void SimAudioSystem::removeProcess(AudioObjectID id) {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        if (processes_.erase(id) == 0)
            throw std::out_of_range("no such simulated process");
        std::erase(processOrder_, id);
        collect(systemAudioObject, AudioProperty::processes, notices);
    }
    post(notices);
}

void SimAudioSystem::changeProcess(AudioObjectID id, SimAudioProcess description) {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        auto& process = processes_.at(id);
        const auto old = std::exchange(process, std::move(description));
        if (old.runningOutput != process.runningOutput)
            collect(id, AudioProperty::processIsRunningOutput, notices);
        if (old.outputDevices != process.outputDevices)
            collect(id, AudioProperty::processDevices, notices);
    }
    post(notices);
}

// ---- Failures and observation ----

void SimAudioSystem::fail(SimCall call, AudioObjectID object, AudioStatus status) {
    std::lock_guard lock(mutex_);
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

std::size_t SimAudioSystem::listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

std::size_t SimAudioSystem::ioProcCount() const {
    std::lock_guard lock(ioMutex_);
    return ioProcs_.size();
}

bool SimAudioSystem::isRunning(AudioObjectID device) const {
    std::lock_guard lock(ioMutex_);
    return std::any_of(ioProcs_.begin(), ioProcs_.end(), [&](const auto& entry) {
        return entry.second.device == device && entry.second.started;
    });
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
    return found ? found->aggregate : std::nullopt;
}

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

void SimAudioSystem::setTapFormat(std::optional<AudioStreamFormat> format) {
    std::lock_guard lock(mutex_);
    tapFormat_ = format;
}

// ---- The real-time side ----

std::size_t SimAudioSystem::deliver(AudioObjectID device, const AudioBufferList& buffers,
                                    const AudioTimeStamp& timeStamp) {
    std::lock_guard lock(ioMutex_);
    std::size_t ran = 0;
    for (const auto& [id, proc] : ioProcs_) {
        if (proc.device != device || !proc.started)
            continue;
        proc.proc(proc.context, buffers, timeStamp);
        ++ran;
    }
    return ran;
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
    return realHostClock_.load() ? hostClockNow() : hostTime_.load();
}

HostTimebase SimAudioSystem::hostTimebase() const noexcept {
    return {1, 1};
}

// ---- The system object ----

template <typename T>
std::optional<AudioResult<T>> SimAudioSystem::refuse(SimCall call, AudioObjectID object) const {
    if (const auto status = failure(call, object))
        return failed<T>(*status);
    return std::nullopt;
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::devices() {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::vector<AudioObjectID>>(SimCall::devices, systemAudioObject))
        return *refused;
    return deviceOrder_;
}

AudioResult<AudioObjectID> SimAudioSystem::deviceForUID(const std::string& uid) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<AudioObjectID>(SimCall::deviceForUID, systemAudioObject))
        return *refused;
    for (const auto id : deviceOrder_)
        if (devices_.at(id).description.uid == uid)
            return id;
    return failed<AudioObjectID>(audioBadObject);
}

AudioResult<AudioObjectID> SimAudioSystem::defaultInputDevice() {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<AudioObjectID>(SimCall::defaultInputDevice, systemAudioObject))
        return *refused;
    if (defaultInput_ == noAudioObject)
        return failed<AudioObjectID>(audioBadObject);
    return defaultInput_;
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::processes() {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::vector<AudioObjectID>>(SimCall::processes, systemAudioObject))
        return *refused;
    return processOrder_;
}

AudioResult<AudioObjectID> SimAudioSystem::processForPID(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<AudioObjectID>(SimCall::processForPID, systemAudioObject))
        return *refused;
    for (const auto id : processOrder_)
        if (processes_.at(id).pid == pid)
            return id;
    return failed<AudioObjectID>(audioBadObject);
}

// ---- Devices ----

AudioResult<std::string> SimAudioSystem::deviceUID(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::string>(SimCall::deviceUID, id))
        return *refused;
    const auto* device = listedDevice(id);
    if (!device)
        return failed<std::string>(audioBadObject);
    return device->description.uid;
}

AudioResult<std::string> SimAudioSystem::deviceName(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::string>(SimCall::deviceName, id))
        return *refused;
    const auto* device = listedDevice(id);
    if (!device)
        return failed<std::string>(audioBadObject);
    return device->description.name;
}

AudioResult<AudioTransportType> SimAudioSystem::transportType(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<AudioTransportType>(SimCall::transportType, id))
        return *refused;
    const auto* device = listedDevice(id);
    if (!device)
        return failed<AudioTransportType>(audioBadObject);
    return device->description.transport;
}

AudioResult<std::vector<std::uint32_t>> SimAudioSystem::streamConfiguration(AudioObjectID id,
                                                                            AudioScope scope) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::vector<std::uint32_t>>(SimCall::streamConfiguration, id))
        return *refused;
    const auto* device = listedDevice(id);
    if (!device || scope == AudioScope::global)
        return failed<std::vector<std::uint32_t>>(device ? audioUnknownProperty : audioBadObject);
    return channelCounts(scope == AudioScope::input ? device->description.inputStreams
                                                    : device->description.outputStreams);
}

AudioResult<double> SimAudioSystem::nominalSampleRate(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<double>(SimCall::nominalSampleRate, id))
        return *refused;
    const auto* device = listedDevice(id);
    if (!device)
        return failed<double>(audioBadObject);
    return device->description.nominalSampleRate;
}

AudioResult<bool> SimAudioSystem::isAlive(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<bool>(SimCall::isAlive, id))
        return *refused;
    const auto* device = listedDevice(id);
    if (!device)
        return failed<bool>(audioBadObject);
    return device->description.alive;
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::streams(AudioObjectID id, AudioScope scope) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::vector<AudioObjectID>>(SimCall::streams, id))
        return *refused;
    const auto* device = listedDevice(id);
    if (!device || scope == AudioScope::global)
        return failed<std::vector<AudioObjectID>>(device ? audioUnknownProperty : audioBadObject);
    return scope == AudioScope::input ? device->inputStreamIDs : device->outputStreamIDs;
}

AudioResult<AudioTerminalType> SimAudioSystem::terminalType(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<AudioTerminalType>(SimCall::terminalType, id))
        return *refused;
    const auto found = streams_.find(id);
    const auto* device = found == streams_.end() ? nullptr : listedDevice(found->second.device);
    if (!device)
        return failed<AudioTerminalType>(audioBadObject);
    const auto& list = found->second.scope == AudioScope::input ? device->description.inputStreams
                                                                : device->description.outputStreams;
    return list.at(found->second.index).terminal;
}

// ---- Processes ----

AudioResult<std::int32_t> SimAudioSystem::processPID(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::int32_t>(SimCall::processPID, id))
        return *refused;
    const auto found = processes_.find(id);
    if (found == processes_.end())
        return failed<std::int32_t>(audioBadObject);
    return found->second.pid;
}

AudioResult<std::string> SimAudioSystem::processBundleID(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::string>(SimCall::processBundleID, id))
        return *refused;
    const auto found = processes_.find(id);
    if (found == processes_.end())
        return failed<std::string>(audioBadObject);
    return found->second.bundleID;
}

AudioResult<std::string> SimAudioSystem::applicationName(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::string>(SimCall::applicationName, AudioObjectID(pid)))
        return *refused;
    for (const auto id : processOrder_) {
        const auto& process = processes_.at(id);
        if (process.pid == pid && process.applicationName)
            return *process.applicationName;
    }
    return failed<std::string>(audioBadObject);
}

AudioResult<bool> SimAudioSystem::processIsRunningOutput(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<bool>(SimCall::processIsRunningOutput, id))
        return *refused;
    const auto found = processes_.find(id);
    if (found == processes_.end())
        return failed<bool>(audioBadObject);
    return found->second.runningOutput;
}

AudioResult<std::vector<AudioObjectID>> SimAudioSystem::processOutputDevices(AudioObjectID id) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::vector<AudioObjectID>>(SimCall::processOutputDevices, id))
        return *refused;
    const auto found = processes_.find(id);
    if (found == processes_.end())
        return failed<std::vector<AudioObjectID>>(audioBadObject);
    return found->second.outputDevices;
}

// ---- I/O procedures ----

AudioResult<AudioIOProcID> SimAudioSystem::createIOProc(AudioObjectID device, AudioIOProc proc,
                                                        void* context) {
    {
        std::lock_guard lock(mutex_);
        record(SimCall::createIOProc, device);
        if (auto refused = refuse<AudioIOProcID>(SimCall::createIOProc, device))
            return *refused;
        if (!listedDevice(device))
            return failed<AudioIOProcID>(audioBadObject);
    }
    if (!proc)
        return failed<AudioIOProcID>(audioIllegalOperation);
    std::lock_guard lock(ioMutex_);
    const auto id = nextIOProc_++;
    ioProcs_.emplace(id, IOProc{device, proc, context});
    return id;
}

AudioStatus SimAudioSystem::startDevice(AudioObjectID device, AudioIOProcID proc) {
    {
        std::lock_guard lock(mutex_);
        record(SimCall::startDevice, device);
        if (const auto status = failure(SimCall::startDevice, device))
            return *status;
        const auto* found = listedDevice(device);
        if (!found || !found->description.alive)
            return audioBadObject;
    }
    std::lock_guard lock(ioMutex_);
    const auto found = ioProcs_.find(proc);
    if (found == ioProcs_.end() || found->second.device != device)
        return audioBadObject;
    found->second.started = true;
    return audioNoError;
}

AudioStatus SimAudioSystem::stopDevice(AudioObjectID device, AudioIOProcID proc) {
    {
        std::lock_guard lock(mutex_);
        record(SimCall::stopDevice, device);
        if (const auto status = failure(SimCall::stopDevice, device))
            return *status;
    }
    std::lock_guard lock(ioMutex_);
    const auto found = ioProcs_.find(proc);
    if (found == ioProcs_.end() || found->second.device != device)
        return audioBadObject;
    found->second.started = false;
    return audioNoError;
}

AudioStatus SimAudioSystem::destroyIOProc(AudioObjectID device, AudioIOProcID proc) {
    {
        std::lock_guard lock(mutex_);
        record(SimCall::destroyIOProc, device);
        if (const auto status = failure(SimCall::destroyIOProc, device))
            return *status;
    }
    std::lock_guard lock(ioMutex_);
    const auto found = ioProcs_.find(proc);
    if (found == ioProcs_.end() || found->second.device != device)
        return audioBadObject;
    ioProcs_.erase(found);
    return audioNoError;
}

// ---- Listeners ----

AudioResult<AudioListenerID> SimAudioSystem::addPropertyListener(AudioObjectID object, AudioProperty property,
                                                                 Executor& executor, Listener listener) {
    std::lock_guard lock(mutex_);
    record(SimCall::addPropertyListener, object, propertyNames[std::size_t(property)]);
    if (auto refused = refuse<AudioListenerID>(SimCall::addPropertyListener, object))
        return *refused;
    const bool known = object == systemAudioObject || listedDevice(object) || processes_.contains(object);
    if (!known)
        return failed<AudioListenerID>(audioBadObject);
    const auto id = nextListener_++;
    listeners_.emplace(id, Registration{object, property, &executor,
                                        std::make_shared<Listener>(std::move(listener)),
                                        std::make_shared<std::atomic<bool>>(true)});
    return id;
}

AudioStatus SimAudioSystem::removePropertyListener(AudioObjectID object, AudioProperty property,
                                                   AudioListenerID listener) {
    std::lock_guard lock(mutex_);
    record(SimCall::removePropertyListener, object, propertyNames[std::size_t(property)]);
    if (const auto status = failure(SimCall::removePropertyListener, object))
        return *status;
    const auto found = listeners_.find(listener);
    if (found == listeners_.end() || found->second.object != object || found->second.property != property)
        return audioBadObject;
    found->second.live->store(false);
    listeners_.erase(found);
    return audioNoError;
}

// ---- Taps and aggregates ----

AudioResult<AudioObjectID> SimAudioSystem::createProcessTap(const ProcessTapDescription& description) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<AudioObjectID>(SimCall::createProcessTap, systemAudioObject)) {
        record(SimCall::createProcessTap, noAudioObject);
        return *refused;
    }
    const auto id = nextObject_++;
    taps_.emplace(id, Tap{description, formatFor(description)});
    record(SimCall::createProcessTap, id);
    return id;
}

AudioStatus SimAudioSystem::destroyProcessTap(AudioObjectID tap) {
    std::lock_guard lock(mutex_);
    record(SimCall::destroyProcessTap, tap);
    if (const auto status = failure(SimCall::destroyProcessTap, tap))
        return *status;
    return taps_.erase(tap) == 1 ? audioNoError : audioBadObject;
}

AudioResult<std::string> SimAudioSystem::tapUID(AudioObjectID tap) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<std::string>(SimCall::tapUID, tap))
        return *refused;
    const auto found = taps_.find(tap);
    if (found == taps_.end())
        return failed<std::string>(audioBadObject);
    return found->second.description.uuid;
}

AudioResult<AudioStreamFormat> SimAudioSystem::tapFormat(AudioObjectID tap) {
    std::lock_guard lock(mutex_);
    if (auto refused = refuse<AudioStreamFormat>(SimCall::tapFormat, tap))
        return *refused;
    const auto found = taps_.find(tap);
    if (found == taps_.end())
        return failed<AudioStreamFormat>(audioBadObject);
    return found->second.format;
}

AudioResult<AudioObjectID>
SimAudioSystem::createAggregateDevice(const AggregateDeviceDescription& description) {
    std::vector<Notice> notices;
    AudioObjectID id;
    {
        std::lock_guard lock(mutex_);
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
        SimAudioDevice device{
            description.uid, description.name, AudioTransportType::aggregate, {}, {}, fallbackTapRate, true};
        for (const auto& [tapID, tap] : taps_) {
            if (!description.taps.empty() && tap.description.uuid == description.taps.front().uid) {
                device.inputStreams.push_back({tap.format.channelsPerFrame, AudioTerminalType::unknown});
                device.nominalSampleRate = tap.format.sampleRate;
                break;
            }
        }
        id = nextObject_++;
        Device entry{std::move(device), {}, {}, true, description};
        assignStreams(id, entry);
        devices_.emplace(id, std::move(entry));
        deviceOrder_.push_back(id);
        record(SimCall::createAggregateDevice, id);
        collect(systemAudioObject, AudioProperty::devices, notices);
    }
    post(notices);
    return id;
}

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
    for (const auto& failure : failures_)
        if (failure.call == call && (failure.object == noAudioObject || failure.object == object))
            return failure.status;
    return std::nullopt;
}

void SimAudioSystem::record(SimCall call, AudioObjectID object, std::string_view detail) {
    auto entry = std::string(simCallName(call)) + " " + std::to_string(object);
    if (!detail.empty())
        entry.append(" ").append(detail);
    journal_.push_back(std::move(entry));
}

const SimAudioSystem::Device* SimAudioSystem::listedDevice(AudioObjectID id) const {
    const auto found = devices_.find(id);
    return found != devices_.end() && found->second.listed ? &found->second : nullptr;
}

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

void SimAudioSystem::collect(AudioObjectID object, AudioProperty property,
                             std::vector<Notice>& notices) const {
    for (const auto& [id, registration] : listeners_)
        if (registration.object == object && registration.property == property)
            notices.push_back({registration.executor, registration.listener, registration.live});
}

void SimAudioSystem::post(const std::vector<Notice>& notices) {
    for (const auto& notice : notices)
        notice.executor->post([listener = notice.listener, live = notice.live] {
            if (live->load())
                (*listener)();
        });
}

AudioStreamFormat SimAudioSystem::formatFor(const ProcessTapDescription& description) const {
    if (tapFormat_)
        return *tapFormat_;
    AudioStreamFormat format{fallbackTapRate, mixdownChannels, true};
    const Device* device = nullptr;
    if (description.kind == ProcessTapDescription::Kind::deviceStream) {
        for (const auto id : deviceOrder_)
            if (devices_.at(id).description.uid == description.deviceUID)
                device = &devices_.at(id);
    } else if (!description.processes.empty()) {
        const auto process = processes_.find(description.processes.front());
        if (process != processes_.end() && !process->second.outputDevices.empty())
            device = listedDevice(process->second.outputDevices.front());
    }
    if (!device)
        return format;
    format.sampleRate = device->description.nominalSampleRate;
    const auto& outputs = device->description.outputStreams;
    if (description.kind == ProcessTapDescription::Kind::deviceStream && description.stream < outputs.size())
        format.channelsPerFrame = outputs[description.stream].channels;
    return format;
}

} // namespace tolvane
