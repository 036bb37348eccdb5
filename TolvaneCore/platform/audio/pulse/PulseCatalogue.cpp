/*
 * Keeps a picture of the sound server in step with the events it reports and answers audio-object
 * reads from that picture. Source and sink events go through updateDevice, removeDevice and
 * forget. Client, sink-input and sink changes all end in regroup, which rebuilds the per-pid
 * Process list with grouped() and compares it with the kept one, so that ids carry over and
 * notices are raised. Taps and aggregates are made on request: a tap fixes a pid and a format, and
 * an aggregate wraps one tap as a device that is marked lost when that pid's process leaves. Reads
 * resolve ids through devices_, streams_, processes_ and taps_, and recordTarget turns a source or
 * an aggregate into what to record.
 */
#include "platform/audio/pulse/PulseCatalogue.h"

#include <algorithm>

namespace tolvane {
namespace {

// Rate of a process-wide tap whose process has no known output device to take a rate from.
constexpr double fallbackTapRate = 48000;
// Channel count of every process-wide tap; only a device-stream tap takes the sink's count
// instead.
constexpr std::uint32_t mixdownChannels = 2;

template <typename T>
AudioResult<T> failed(AudioStatus status) {
    return AudioResult<T>::failure(status);
}

// Skips values already present, using a linear scan. Several streams of one process may play into
// the same sink: two streams on sink id 7 leave outputs as {7}.
template <typename T>
void appendOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

/** The client's word for a field left empty so far, else the stream's. */
void fillIn(std::string& field, const std::string& client, const std::string& stream) {
    // The first non-empty answer wins, so once one stream of a pid has set a field, later streams
    // of that pid never overwrite it.
    if (field.empty())
        field = client.empty() ? stream : client;
}

} // namespace

// ---- What the server reports ----

void PulseCatalogue::updateSource(const PulseDeviceRecord& source, Notices& notices) {
    // A monitor only repeats what a sink plays; a tap reaches it by the sink.
    if (source.isMonitor)
        return;
    // Decided before updateDevice adds the source. Only a source that is new here and already
    // named as the default changes what defaultInputDevice() answers, because setDefaultSource may
    // have been called before the source was reported.
    const bool arrivesAsDefault = !sources_.contains(source.index) && source.name == defaultSource_;
    updateDevice(Kind::source, sources_, source, notices);
    if (arrivesAsDefault)
        notices.push_back({systemAudioObject, AudioProperty::defaultInputDevice});
}

// Monitors are never added, so removing one finds no index and does nothing.
void PulseCatalogue::removeSource(std::uint32_t index, Notices& notices) {
    removeDevice(sources_, index, notices);
}

void PulseCatalogue::updateSink(const PulseDeviceRecord& sink, Notices& notices) {
    updateDevice(Kind::sink, sinks_, sink, notices);
    // Sinks decide which output ids each process lists, so the groups are rebuilt after every sink
    // update or removal.
    regroup(notices);
}

void PulseCatalogue::removeSink(std::uint32_t index, Notices& notices) {
    removeDevice(sinks_, index, notices);
    regroup(notices);
}

void PulseCatalogue::updateDevice(Kind kind, std::map<std::uint32_t, AudioObjectID>& indices,
                                  const PulseDeviceRecord& record, Notices& notices) {
    // A server index not seen before gets a fresh device id and a fresh stream id. A known index
    // keeps its id, and only its changed fields raise notices.
    const auto known = indices.find(record.index);
    if (known == indices.end()) {
        const AudioObjectID id = newID();
        const AudioObjectID stream = newID();
        devices_.emplace(id, Device{kind, record, stream});
        streams_.emplace(stream, id);
        // deviceOrder_ keeps arrival order; devices() returns it and deviceForUID searches it.
        deviceOrder_.push_back(id);
        indices.emplace(record.index, id);
        // A newly added device raises only the device-list notice, none for its own properties.
        notices.push_back({systemAudioObject, AudioProperty::devices});
        return;
    }
    const AudioObjectID id = known->second;
    Device& device = devices_.at(id);
    // std::exchange stores the new record and hands back the old one for the comparisons below.
    // Fields not compared here, such as transport or terminal, change without a notice.
    const PulseDeviceRecord old = std::exchange(device.record, record);
    if (old.description != record.description)
        notices.push_back({id, AudioProperty::deviceName});
    if (old.rate != record.rate)
        notices.push_back({id, AudioProperty::nominalSampleRate});
    // A changed channel map with the same channel count still counts as a new stream
    // configuration.
    if (old.channels != record.channels || old.channelMap != record.channelMap)
        notices.push_back({id, AudioProperty::streamConfiguration});
}

void PulseCatalogue::removeDevice(std::map<std::uint32_t, AudioObjectID>& indices, std::uint32_t index,
                                  Notices& notices) {
    const auto known = indices.find(index);
    if (known == indices.end())
        return;
    const AudioObjectID id = known->second;
    indices.erase(known);
    // Checked before forget erases the record. A sink that shares the default source's name does
    // not trigger the notice.
    if (devices_.at(id).record.name == defaultSource_ && devices_.at(id).kind == Kind::source)
        notices.push_back({systemAudioObject, AudioProperty::defaultInputDevice});
    forget(id, notices);
}

// Drops the device, its stream mapping and its place in deviceOrder_, then announces it dead and
// the list changed. Callers remove the server-index mapping themselves, as removeDevice does, or
// clear the maps wholesale, as clear does.
void PulseCatalogue::forget(AudioObjectID id, Notices& notices) {
    streams_.erase(devices_.at(id).stream);
    devices_.erase(id);
    std::erase(deviceOrder_, id);
    notices.push_back({id, AudioProperty::deviceIsAlive});
    notices.push_back({systemAudioObject, AudioProperty::devices});
}

void PulseCatalogue::updateClient(const PulseClientRecord& client, Notices& notices) {
    // An update replaces the whole client record. Client records only feed grouped(), so every
    // change regroups.
    clients_.insert_or_assign(client.index, client);
    regroup(notices);
}

void PulseCatalogue::removeClient(std::uint32_t index, Notices& notices) {
    // Regroups only when an entry was actually removed, so an unknown index raises no notices.
    if (clients_.erase(index) != 0)
        regroup(notices);
}

void PulseCatalogue::updateSinkInput(const PulseSinkInputRecord& input, Notices& notices) {
    sinkInputs_.insert_or_assign(input.index, input);
    regroup(notices);
}

void PulseCatalogue::removeSinkInput(std::uint32_t index, Notices& notices) {
    if (sinkInputs_.erase(index) != 0)
        regroup(notices);
}

void PulseCatalogue::setDefaultSource(const std::string& name, Notices& notices) {
    // exchange returns the previous name, so a repeated report of the same default raises nothing.
    if (std::exchange(defaultSource_, name) != name)
        notices.push_back({systemAudioObject, AudioProperty::defaultInputDevice});
}

void PulseCatalogue::clear(Notices& notices) {
    // forget does not touch sources_ or sinks_, so both maps can be walked here and emptied
    // afterwards. Aggregates are in neither map and stay listed. The regroup at the end finds
    // every process gone, so it marks lost each aggregate whose tap's pid still had a process.
    for (const auto* indices : {&sources_, &sinks_})
        for (const auto& [index, id] : *indices)
            forget(id, notices);
    sources_.clear();
    sinks_.clear();
    clients_.clear();
    sinkInputs_.clear();
    // Resetting to empty raises the default-input notice only if a default was set.
    setDefaultSource("", notices);
    regroup(notices);
}

// ---- Processes ----

std::vector<PulseCatalogue::Process> PulseCatalogue::grouped() const {
    std::vector<Process> groups;
    // Builds one Process per pid, visiting sinkInputs_ in ascending server index, so groups and
    // their sinkInputs lists follow that order.
    for (const auto& [index, input] : sinkInputs_) {
        PulseApplication client;
        if (input.client)
            if (const auto found = clients_.find(*input.client); found != clients_.end())
                client = found->second.application;
        const PulseApplication& own = input.application;
        // The client's pid is preferred over the stream's own. For example, a stream reporting pid
        // 0 whose client reports 1234 joins group 1234.
        const std::int32_t pid = client.pid > 0 ? client.pid : own.pid;
        if (pid <= 0)
            continue; // played by a module, or by nobody we could name
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const Process& p) { return p.pid == pid; });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), Process{});
            group->pid = pid;
        }
        group->sinkInputs.push_back(index);
        // A group plays once any of its streams is uncorked, and it stays playing for the rest of
        // this pass.
        group->playing = group->playing || !input.corked;
        // A stream whose sink is not known yet still joins its group but adds no output.
        if (const auto sink = sinks_.find(input.sink); sink != sinks_.end())
            appendOnce(group->outputs, sink->second);
        // An identifier that any of its clients or streams gives wins over the binary's name.
        fillIn(group->bundleID, client.id, own.id);
        fillIn(group->binary, client.binary, own.binary);
        fillIn(group->name, client.name, own.name);
    }
    // The binary fallback is applied only after every stream has been seen, so an id from a later
    // stream still beats the binary. Streams giving ids "" and then "app.id" end with bundleID
    // "app.id".
    for (Process& group : groups)
        if (group.bundleID.empty())
            group.bundleID = group.binary;
    return groups;
}

void PulseCatalogue::regroup(Notices& notices) {
    // Matches new groups to old ones by pid. A match inherits the old id and raises notices only
    // for what changed. A vanished pid raises the process-list notice and kills its aggregates. A
    // group with no match gets a fresh id.
    std::vector<Process> now = grouped();
    std::vector<Process> kept;
    // Walking the old list first keeps surviving processes in their original order, with newcomers
    // appended after them.
    for (const Process& old : processes_) {
        const auto same =
            std::find_if(now.begin(), now.end(), [&](const Process& p) { return p.pid == old.pid; });
        if (same == now.end()) {
            notices.push_back({systemAudioObject, AudioProperty::processes});
            // Its taps have nothing left to record.
            for (const AudioObjectID id : deviceOrder_) {
                Device& device = devices_.at(id);
                const auto tap = taps_.find(device.tap);
                // Affects only aggregates that are not yet lost and whose tap still exists and
                // belongs to this pid. An aggregate whose tap was destroyed is left as it is.
                if (device.kind == Kind::aggregate && !device.lost && tap != taps_.end() &&
                    tap->second.pid == old.pid) {
                    device.lost = true;
                    notices.push_back({id, AudioProperty::deviceIsAlive});
                }
            }
            continue;
        }
        same->id = old.id;
        if (same->playing != old.playing)
            notices.push_back({old.id, AudioProperty::processIsRunningOutput});
        if (same->outputs != old.outputs)
            notices.push_back({old.id, AudioProperty::processDevices});
        kept.push_back(std::move(*same));
        // Erasing the matched group leaves in `now` only the pids that are new.
        now.erase(same);
    }
    for (Process& newcomer : now) {
        newcomer.id = newID();
        notices.push_back({systemAudioObject, AudioProperty::processes});
        kept.push_back(std::move(newcomer));
    }
    processes_ = std::move(kept);
}

// ---- Taps and aggregates ----

AudioResult<AudioObjectID> PulseCatalogue::createTap(const ProcessTapDescription& description) {
    // Only the first listed process is tapped. An empty list, or an id that names no current
    // process, fails with audioBadObject.
    const Process* tapped = description.processes.empty() ? nullptr : process(description.processes.front());
    if (!tapped)
        return failed<AudioObjectID>(audioBadObject);
    // Starts from the fallback rate and two channels.
    AudioStreamFormat format{fallbackTapRate, mixdownChannels, true};
    // A device-stream tap takes the named sink's rate and channel count. Only stream 0 is
    // accepted, because each device has a single stream.
    if (description.kind == ProcessTapDescription::Kind::deviceStream) {
        const Device* sink = sinkNamed(description.deviceUID);
        if (!sink || description.stream != 0)
            return failed<AudioObjectID>(audioBadObject);
        format = {sink->record.rate, sink->record.channels, true};
    } else if (!tapped->outputs.empty()) {
        format.sampleRate = device(tapped->outputs.front())->record.rate;
    }
    const AudioObjectID id = newID();
    // The tap stores the pid, not the process id, so regroup and recordTarget can find the process
    // again by pid.
    taps_.emplace(id, Tap{description, format, tapped->pid});
    return id;
}

AudioStatus PulseCatalogue::destroyTap(AudioObjectID tap) {
    // erase returns how many entries were removed, so an unknown id gives audioBadObject.
    return taps_.erase(tap) == 1 ? audioNoError : audioBadObject;
}

AudioResult<AudioObjectID> PulseCatalogue::createAggregate(const AggregateDeviceDescription& description,
                                                           Notices& notices) {
    // The UID must not equal the server name of any listed device, whether source, sink or
    // aggregate.
    const auto taken = std::any_of(devices_.begin(), devices_.end(), [&](const auto& entry) {
        return entry.second.record.name == description.uid;
    });
    // Only the first entry of description.taps is used, matched against each tap description's
    // uuid. Any further entries are ignored.
    const auto tap = description.taps.empty()
                         ? taps_.end()
                         : std::find_if(taps_.begin(), taps_.end(), [&](const auto& entry) {
                               return entry.second.description.uuid == description.taps.front().uid;
                           });
    if (taken || description.uid.empty() || tap == taps_.end())
        return failed<AudioObjectID>(audioIllegalOperation);
    PulseDeviceRecord record;
    record.name = description.uid;
    record.description = description.name;
    // Rate and channels are copied from the tap's format once, at creation, and are not updated
    // afterwards.
    record.rate = tap->second.format.sampleRate;
    record.channels = tap->second.format.channelsPerFrame;
    record.transport = AudioTransportType::aggregate;
    const AudioObjectID id = newID();
    const AudioObjectID stream = newID();
    // tap->first is the tap's object id, which recordTarget later looks up in taps_.
    devices_.emplace(id, Device{Kind::aggregate, std::move(record), stream, tap->first});
    streams_.emplace(stream, id);
    deviceOrder_.push_back(id);
    notices.push_back({systemAudioObject, AudioProperty::devices});
    // Made for a process that has already gone: dead from the start, as a real one would be.
    if (!processOfPID(tap->second.pid))
        markLost(id, notices);
    return id;
}

AudioStatus PulseCatalogue::destroyAggregate(AudioObjectID id, Notices& notices) {
    // Only aggregates can be destroyed here; the id of a source or sink gives audioBadObject.
    const Device* found = device(id);
    if (!found || found->kind != Kind::aggregate)
        return audioBadObject;
    forget(id, notices);
    return audioNoError;
}

void PulseCatalogue::markLost(AudioObjectID id, Notices& notices) {
    const auto found = devices_.find(id);
    // Unknown or already-lost ids are ignored, so each loss sends the alive notice only once.
    if (found == devices_.end() || found->second.lost)
        return;
    found->second.lost = true;
    notices.push_back({id, AudioProperty::deviceIsAlive});
}

void PulseCatalogue::recordingEnded(AudioObjectID id, Notices& notices) {
    const auto found = devices_.find(id);
    // An aggregate stays dead for good; only a lost source or sink comes back to life.
    if (found == devices_.end() || !found->second.lost || found->second.kind == Kind::aggregate)
        return;
    found->second.lost = false;
    notices.push_back({id, AudioProperty::deviceIsAlive});
}

// ---- Reads ----

bool PulseCatalogue::knows(AudioObjectID object) const {
    // systemAudioObject counts as known. Taps live only in taps_ and do not count.
    return object == systemAudioObject || devices_.contains(object) || process(object) != nullptr;
}

const PulseCatalogue::Device* PulseCatalogue::device(AudioObjectID id) const {
    const auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : &found->second;
}

const PulseCatalogue::Process* PulseCatalogue::process(AudioObjectID id) const {
    const auto found =
        std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.id == id; });
    return found == processes_.end() ? nullptr : &*found;
}

const PulseCatalogue::Process* PulseCatalogue::processOfPID(std::int32_t pid) const {
    const auto found =
        std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.pid == pid; });
    return found == processes_.end() ? nullptr : &*found;
}

const PulseCatalogue::Device* PulseCatalogue::sinkNamed(const std::string& name) const {
    // Walks the sinks by server index, so if names repeat, the lowest index wins.
    for (const auto& [index, id] : sinks_)
        if (devices_.at(id).record.name == name)
            return &devices_.at(id);
    return nullptr;
}

// Makes three passes over deviceOrder_, one per kind, so for the same name a source beats an
// aggregate and an aggregate beats a sink.
AudioResult<AudioObjectID> PulseCatalogue::deviceForUID(const std::string& uid) const {
    // A source and a sink may share a name; the one a capture can open wins.
    for (const Kind kind : {Kind::source, Kind::aggregate, Kind::sink})
        for (const AudioObjectID id : deviceOrder_)
            if (devices_.at(id).kind == kind && devices_.at(id).record.name == uid)
                return id;
    return failed<AudioObjectID>(audioBadObject);
}

AudioResult<AudioObjectID> PulseCatalogue::defaultInputDevice() const {
    // Matches by name because defaultSource_ holds the server's name. When the default is a
    // monitor, or has not been reported yet, the result is audioBadObject.
    for (const auto& [index, id] : sources_)
        if (devices_.at(id).record.name == defaultSource_)
            return id;
    return failed<AudioObjectID>(audioBadObject);
}

std::vector<AudioObjectID> PulseCatalogue::processes() const {
    std::vector<AudioObjectID> ids;
    for (const Process& p : processes_)
        ids.push_back(p.id);
    return ids;
}

AudioResult<AudioObjectID> PulseCatalogue::processForPID(std::int32_t pid) const {
    const Process* found = processOfPID(pid);
    return found ? AudioResult<AudioObjectID>(found->id) : failed<AudioObjectID>(audioBadObject);
}

AudioResult<std::string> PulseCatalogue::deviceUID(AudioObjectID id) const {
    const Device* d = device(id);
    return d ? AudioResult<std::string>(d->record.name) : failed<std::string>(audioBadObject);
}

AudioResult<std::string> PulseCatalogue::deviceName(AudioObjectID id) const {
    const Device* d = device(id);
    return d ? AudioResult<std::string>(d->record.description) : failed<std::string>(audioBadObject);
}

AudioResult<AudioTransportType> PulseCatalogue::transportType(AudioObjectID id) const {
    const Device* d = device(id);
    return d ? AudioResult<AudioTransportType>(d->record.transport)
             : failed<AudioTransportType>(audioBadObject);
}

AudioResult<std::vector<std::uint32_t>> PulseCatalogue::streamConfiguration(AudioObjectID id,
                                                                            AudioScope scope) const {
    using Counts = std::vector<std::uint32_t>;
    // Uses the scope checks of streams(): a global scope fails with audioUnknownProperty, and the
    // wrong side gives an empty list. For a sink, input scope gives {} and output scope gives
    // {channels}.
    const auto found = streams(id, scope);
    if (!found)
        return failed<Counts>(found.status());
    return found->empty() ? Counts{} : Counts{device(id)->record.channels};
}

AudioResult<double> PulseCatalogue::nominalSampleRate(AudioObjectID id) const {
    const Device* d = device(id);
    return d ? AudioResult<double>(d->record.rate) : failed<double>(audioBadObject);
}

AudioResult<bool> PulseCatalogue::isAlive(AudioObjectID id) const {
    const Device* d = device(id);
    // Alive is the opposite of lost, so a lost source reads false until recordingEnded.
    return d ? AudioResult<bool>(!d->lost) : failed<bool>(audioBadObject);
}

AudioResult<std::vector<AudioObjectID>> PulseCatalogue::streams(AudioObjectID id, AudioScope scope) const {
    using IDs = std::vector<AudioObjectID>;
    const Device* d = device(id);
    if (!d)
        return failed<IDs>(audioBadObject);
    if (scope == AudioScope::global)
        return failed<IDs>(audioUnknownProperty);
    // Only sinks have an output stream; sources and aggregates both count as input.
    const bool output = d->kind == Kind::sink;
    return (scope == AudioScope::output) == output ? IDs{d->stream} : IDs{};
}

AudioResult<AudioTerminalType> PulseCatalogue::terminalType(AudioObjectID stream) const {
    const auto found = streams_.find(stream);
    if (found == streams_.end())
        return failed<AudioTerminalType>(audioBadObject);
    // streams_ maps the stream back to its device, and the device's terminal type is returned.
    return device(found->second)->record.terminal;
}

AudioResult<std::int32_t> PulseCatalogue::processPID(AudioObjectID id) const {
    const Process* p = process(id);
    return p ? AudioResult<std::int32_t>(p->pid) : failed<std::int32_t>(audioBadObject);
}

AudioResult<std::string> PulseCatalogue::processBundleID(AudioObjectID id) const {
    const Process* p = process(id);
    return p ? AudioResult<std::string>(p->bundleID) : failed<std::string>(audioBadObject);
}

AudioResult<std::string> PulseCatalogue::applicationName(std::int32_t pid) const {
    const Process* p = processOfPID(pid);
    // A process with an empty name fails instead of returning an empty string.
    if (!p || p->name.empty())
        return failed<std::string>(audioBadObject);
    return p->name;
}

AudioResult<bool> PulseCatalogue::processIsRunningOutput(AudioObjectID id) const {
    const Process* p = process(id);
    return p ? AudioResult<bool>(p->playing) : failed<bool>(audioBadObject);
}

AudioResult<std::vector<AudioObjectID>> PulseCatalogue::processOutputDevices(AudioObjectID id) const {
    const Process* p = process(id);
    return p ? AudioResult<std::vector<AudioObjectID>>(p->outputs)
             : failed<std::vector<AudioObjectID>>(audioBadObject);
}

AudioResult<AudioObjectID> PulseCatalogue::monitoredOutput(const std::string& monitorUID) const {
    // An empty UID is refused up front, so a sink without a monitor name never matches.
    if (!monitorUID.empty())
        for (const auto& [index, id] : sinks_)
            if (devices_.at(id).record.monitorSource == monitorUID)
                return id;
    return failed<AudioObjectID>(audioBadObject);
}

AudioResult<std::string> PulseCatalogue::defaultMonitor() const {
    // The default source counts as a monitor only while some sink names it as its monitor source.
    if (!monitoredOutput(defaultSource_))
        return failed<std::string>(audioBadObject);
    return defaultSource_;
}

AudioResult<std::string> PulseCatalogue::tapUID(AudioObjectID tap) const {
    const auto found = taps_.find(tap);
    return found != taps_.end() ? AudioResult<std::string>(found->second.description.uuid)
                                : failed<std::string>(audioBadObject);
}

AudioResult<AudioStreamFormat> PulseCatalogue::tapFormat(AudioObjectID tap) const {
    const auto found = taps_.find(tap);
    return found != taps_.end() ? AudioResult<AudioStreamFormat>(found->second.format)
                                : failed<AudioStreamFormat>(audioBadObject);
}

// A source records itself. An aggregate resolves through its tap to the tapped process and one of
// that process's streams, and records that stream's sink monitor, limited to that stream.
AudioResult<PulseCatalogue::RecordTarget> PulseCatalogue::recordTarget(AudioObjectID id) const {
    const Device* d = device(id);
    // Lost devices fail before the kind check, so a dead aggregate gives audioBadObject.
    if (!d || d->lost)
        return failed<RecordTarget>(audioBadObject);
    if (d->kind == Kind::sink)
        return failed<RecordTarget>(audioIllegalOperation);
    if (d->kind == Kind::source)
        return RecordTarget{d->record.name, d->record.rate, d->record.channels, d->record.channelMap,
                            std::nullopt};

    const auto tap = taps_.find(d->tap);
    // Fails if the tap is gone or its pid no longer has a process.
    const Process* tapped = tap == taps_.end() ? nullptr : processOfPID(tap->second.pid);
    if (!tapped)
        return failed<RecordTarget>(audioBadObject);
    const ProcessTapDescription& description = tap->second.description;
    const bool deviceStream = description.kind == ProcessTapDescription::Kind::deviceStream;
    // The process's stream that plays, on the tapped device for a device stream; a paused one
    // when none plays, so the recording starts as soon as it does.
    const PulseSinkInputRecord* chosen = nullptr;
    for (const std::uint32_t index : tapped->sinkInputs) {
        const PulseSinkInputRecord& input = sinkInputs_.at(index);
        const auto sink = sinks_.find(input.sink);
        if (sink == sinks_.end())
            continue;
        // A device-stream tap considers only streams on the sink its description names.
        if (deviceStream && devices_.at(sink->second).record.name != description.deviceUID)
            continue;
        // Keeps the first usable stream and replaces it only with an uncorked one while the kept
        // one is corked. For streams that are corked, playing, playing, the second is chosen.
        if (!chosen || (chosen->corked && !input.corked))
            chosen = &input;
    }
    if (!chosen)
        return failed<RecordTarget>(audioBadObject);
    const Device& sink = devices_.at(sinks_.at(chosen->sink));
    // Rate and channels come from the tap's format. The sink's channel map is passed only for a
    // device-stream tap, whose format came from that sink; a process-wide tap leaves it empty.
    return RecordTarget{sink.record.monitorSource, tap->second.format.sampleRate,
                        tap->second.format.channelsPerFrame,
                        deviceStream ? sink.record.channelMap : std::vector<int>{}, chosen->index};
}

} // namespace tolvane
