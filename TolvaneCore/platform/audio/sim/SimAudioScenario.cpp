/*
 * Turns a scenario JSON object into a SimAudioScenario, and a SimAudioScenario into objects of a
 * SimAudioSystem. Parsing reads each section with its defaults and maps words to enums through
 * fixed tables. It rejects out-of-range numbers, duplicate uids and pids, and references to
 * devices or processes the scenario lacks, then sorts the events by time. applyTo adds the devices
 * first, building a uid-to-ID map that process outputs and failures are then resolved through.
 */
#include "platform/audio/sim/SimAudioScenario.h"

#include "support/FileIO.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace tolvane {

namespace {

// A word of the file format paired with the enum value it selects.
template <typename T>
struct Word {
    std::string_view text;
    T value;
};

// lookup compares whole words exactly, so case matters.
constexpr Word<AudioTransportType> transports[] = {
    {"built-in", AudioTransportType::builtIn},
    {"usb", AudioTransportType::usb},
    {"bluetooth", AudioTransportType::bluetooth},
    {"bluetooth-le", AudioTransportType::bluetoothLE},
    {"hdmi", AudioTransportType::hdmi},
    {"displayport", AudioTransportType::displayPort},
    {"airplay", AudioTransportType::airPlay},
    {"pci", AudioTransportType::pci},
    {"virtual", AudioTransportType::virtualDevice},
    {"aggregate", AudioTransportType::aggregate},
    {"thunderbolt", AudioTransportType::thunderbolt},
    {"firewire", AudioTransportType::fireWire},
    {"avb", AudioTransportType::avb},
    {"continuity-wired", AudioTransportType::continuityCaptureWired},
    {"continuity-wireless", AudioTransportType::continuityCaptureWireless},
    {"unknown", AudioTransportType::unknown},
};

// "hdmi" and "displayport" also appear among the transports; each table is searched on its own.
constexpr Word<AudioTerminalType> terminals[] = {
    {"line", AudioTerminalType::line},
    {"microphone", AudioTerminalType::microphone},
    {"headset-microphone", AudioTerminalType::headsetMicrophone},
    {"receiver-microphone", AudioTerminalType::receiverMicrophone},
    {"digital", AudioTerminalType::digitalAudioInterface},
    {"speaker", AudioTerminalType::speaker},
    {"headphones", AudioTerminalType::headphones},
    {"hdmi", AudioTerminalType::hdmi},
    {"displayport", AudioTerminalType::displayPort},
    {"unknown", AudioTerminalType::unknown},
};

constexpr Word<SimSignal::Kind> signalKinds[] = {
    {"silence", SimSignal::Kind::silence},
    {"tone", SimSignal::Kind::tone},
    {"clipping", SimSignal::Kind::clipping},
    {"music", SimSignal::Kind::music},
};

constexpr Word<SimAudioScenario::Event::Kind> eventKinds[] = {
    {"lost", SimAudioScenario::Event::Kind::lost},
    {"rate", SimAudioScenario::Event::Kind::rate},
    {"stall", SimAudioScenario::Event::Kind::stall},
    {"quit", SimAudioScenario::Event::Kind::quit},
};

// Linear search in which the first match wins; an unknown word throws, with `what` naming the kind
// of word.
template <typename T, std::size_t N>
T lookup(const Word<T> (&table)[N], const std::string& text, std::string_view what) {
    for (const auto& word : table)
        if (word.text == text)
            return word.value;
    throw JsonError("unknown " + std::string(what) + " \"" + text + "\"");
}

// A shared static empty array, so a missing member iterates as zero entries without returning a
// reference to a temporary.
const JsonValue& emptyList() {
    static const JsonValue empty = JsonValue::array();
    return empty;
}

// A present member goes through Json::array, with its key used for that call's messages.
const JsonValue& list(const JsonValue& object, const char* key) {
    const auto* found = Json::optionalMember(object, key);
    return found ? Json::array(*found, key) : emptyList();
}

// !(value > 0) also rejects NaN, and 1e9 caps the size. An absent member takes the fallback, which
// is checked as well, so a fallback of 0 makes the member required in effect.
double positive(const JsonValue& object, const char* key, double fallback) {
    const auto value = Json::optionalNumber(object, key).value_or(fallback);
    if (!(value > 0) || value > 1e9)
        throw JsonError(std::string(key) + " is not a positive number");
    return value;
}

// The range of 1 to 64 is checked on the wide integer before narrowing.
std::uint32_t channelCount(const JsonValue& stream) {
    const auto channels = Json::integer(stream, "channels");
    if (channels < 1 || channels > 64)
        throw JsonError("channels is not between 1 and 64");
    return static_cast<std::uint32_t>(channels);
}

// terminal defaults to "unknown". The stream count is capped at the buffer list's capacity, which
// SimAudioBuffers would otherwise throw on.
std::vector<SimAudioStream> streams(const JsonValue& device, const char* key) {
    std::vector<SimAudioStream> result;
    for (const auto& entry : list(device, key)) {
        const auto terminal = Json::optionalString(entry, "terminal").value_or("unknown");
        result.push_back({channelCount(entry), lookup(terminals, terminal, "terminal")});
    }
    if (result.size() > AudioBufferList::capacity)
        throw JsonError(std::string("too many ") + key + " streams");
    return result;
}

// Members absent from the JSON keep SimSignal's defaults. frequency, every and tempo must be
// positive; level, length and peak are taken as given.
SimSignal signal(const JsonValue& json) {
    SimSignal signal;
    signal.kind = lookup(signalKinds, Json::string(json, "kind"), "signal");
    signal.frequency = positive(json, "frequency", signal.frequency);
    signal.level = Json::optionalNumber(json, "level").value_or(signal.level);
    signal.every = positive(json, "every", signal.every);
    signal.length = Json::optionalNumber(json, "length").value_or(signal.length);
    signal.peak = Json::optionalNumber(json, "peak").value_or(signal.peak);
    signal.tempo = positive(json, "tempo", signal.tempo);
    return signal;
}

std::vector<SimSignal> signals(const JsonValue& owner) {
    std::vector<SimSignal> result;
    for (const auto& entry : list(owner, "signals"))
        result.push_back(signal(entry));
    return result;
}

// The uid is required and non-empty; name defaults to the uid, transport to usb, and the sample
// rate to 48000.
SimAudioScenario::Device device(const JsonValue& json) {
    SimAudioScenario::Device device;
    auto& d = device.description;
    d.uid = Json::string(json, "uid");
    if (d.uid.empty())
        throw JsonError("a device has an empty uid");
    d.name = Json::optionalString(json, "name").value_or(d.uid);
    d.transport = lookup(transports, Json::optionalString(json, "transport").value_or("usb"), "transport");
    d.inputStreams = streams(json, "inputs");
    d.outputStreams = streams(json, "outputs");
    d.nominalSampleRate = positive(json, "sampleRate", 48000);
    device.defaultInput = Json::optionalBoolean(json, "defaultInput").value_or(false);
    device.signals = signals(json);
    return device;
}

SimAudioScenario::Process process(const JsonValue& json) {
    SimAudioScenario::Process process;
    auto& p = process.description;
    // Read as a wide integer and range-checked before narrowing to 32 bits.
    const auto pid = Json::integer(json, "pid");
    if (pid < std::numeric_limits<std::int32_t>::min() || pid > std::numeric_limits<std::int32_t>::max())
        throw JsonError("pid is not a 32-bit integer");
    p.pid = static_cast<std::int32_t>(pid);
    // applicationName stays optional, so absent means no name; bundleID instead becomes an empty
    // string.
    p.bundleID = Json::optionalString(json, "bundleID").value_or("");
    p.applicationName = Json::optionalString(json, "name");
    p.runningOutput = Json::optionalBoolean(json, "playing").value_or(false);
    // Output uids are checked against the devices only after every section has been read.
    for (const auto& uid : list(json, "outputs"))
        process.outputs.push_back(Json::asString(uid, "an output"));
    process.signals = signals(json);
    return process;
}

SimAudioScenario::Event event(const JsonValue& json) {
    SimAudioScenario::Event event;
    event.at = Json::number(json, "at");
    // !(at >= 0) rejects negative times and NaN.
    if (!(event.at >= 0))
        throw JsonError("at is not a time from the start");
    event.kind = lookup(eventKinds, Json::string(json, "kind"), "event");
    // A quit names its process by pid and carries no device or value.
    if (event.kind == SimAudioScenario::Event::Kind::quit) {
        event.pid = static_cast<std::int32_t>(Json::integer(json, "process"));
        return event;
    }
    event.device = Json::string(json, "device");
    // A fallback of 0 makes sampleRate required for a rate event and seconds for a stall; a lost
    // event has no value.
    if (event.kind == SimAudioScenario::Event::Kind::rate)
        event.value = positive(json, "sampleRate", 0);
    else if (event.kind == SimAudioScenario::Event::Kind::stall)
        event.value = positive(json, "seconds", 0);
    return event;
}

SimAudioScenario::Failure failure(const JsonValue& json) {
    const auto name = Json::string(json, "call");
    // Walks every SimCall from the first through destroyAggregateDevice, taken as the last, and
    // matches the name simCallName gives it.
    for (std::size_t i = 0; i <= std::size_t(SimCall::destroyAggregateDevice); ++i) {
        const auto call = SimCall(i);
        if (simCallName(call) != name)
            continue;
        // status defaults to audioUnspecifiedError, and an absent device becomes empty, which
        // means any object.
        const auto status = Json::optionalInteger(json, "status").value_or(audioUnspecifiedError);
        return {call, Json::optionalString(json, "device").value_or(""), static_cast<AudioStatus>(status)};
    }
    throw JsonError("unknown call \"" + name + "\"");
}

void requireDevice(const SimAudioScenario& scenario, const std::string& uid) {
    const auto known = std::any_of(scenario.devices.begin(), scenario.devices.end(),
                                   [&](const auto& device) { return device.description.uid == uid; });
    if (!known)
        throw JsonError("no device \"" + uid + "\" in the scenario");
}

} // namespace

SimAudioScenario SimAudioScenario::parse(const JsonValue& json) {
    Json::object(json, "scenario");
    SimAudioScenario scenario;
    // Each new device is compared with all earlier ones, so a duplicate uid is reported at its
    // second occurrence.
    for (const auto& entry : list(json, "devices")) {
        auto added = device(entry);
        for (const auto& other : scenario.devices)
            if (other.description.uid == added.description.uid)
                throw JsonError("two devices have the uid \"" + added.description.uid + "\"");
        scenario.devices.push_back(std::move(added));
    }
    for (const auto& entry : list(json, "processes")) {
        auto added = process(entry);
        // The scenario's processes are known by pid, as the tap side finds them.
        for (const auto& other : scenario.processes)
            if (other.description.pid == added.description.pid)
                throw JsonError("two processes have the pid " + std::to_string(added.description.pid));
        scenario.processes.push_back(std::move(added));
    }
    for (const auto& entry : list(json, "events"))
        scenario.events.push_back(event(entry));
    for (const auto& entry : list(json, "failures"))
        scenario.failures.push_back(failure(entry));

    // Cross-references are checked only after everything is read, so the order of sections in the
    // file does not matter.
    for (const auto& process : scenario.processes)
        for (const auto& uid : process.outputs)
            requireDevice(scenario, uid);
    for (const auto& event : scenario.events) {
        if (event.kind != Event::Kind::quit) {
            requireDevice(scenario, event.device);
            continue;
        }
        // A quit must name a pid that one of the scenario's processes has.
        const auto known =
            std::any_of(scenario.processes.begin(), scenario.processes.end(),
                        [&](const auto& process) { return process.description.pid == event.pid; });
        if (!known)
            throw JsonError("no process " + std::to_string(event.pid) + " in the scenario");
    }
    // A failure with an empty device applies to any object and needs no check.
    for (const auto& failure : scenario.failures)
        if (!failure.device.empty())
            requireDevice(scenario, failure.device);
    // stable_sort keeps events with equal times in file order, which decides, for example, whether
    // a rate change runs before a loss at the same instant.
    std::stable_sort(scenario.events.begin(), scenario.events.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    return scenario;
}

SimAudioScenario SimAudioScenario::load(const std::filesystem::path& path) {
    // An unreadable file is a runtime_error; JSON and scenario errors are thrown again with the
    // path in front.
    const auto text = FileIO::readAll(path);
    if (!text)
        throw std::runtime_error("cannot read the audio scenario " + path.string());
    try {
        return parse(Json::parse(*text));
    } catch (const JsonError& error) {
        throw JsonError("audio scenario " + path.string() + ": " + error.what());
    }
}

SimAudioScenario::Objects SimAudioScenario::applyTo(SimAudioSystem& system) const {
    Objects objects;
    // Devices come first, so processes and failures can find their IDs in objects.devices. For a
    // scenario from parse, every uid used below was checked to exist.
    for (const auto& device : devices) {
        const auto id = system.addDevice(device.description);
        objects.devices[device.description.uid] = id;
        // When several devices set defaultInput, the last one added wins.
        if (device.defaultInput)
            system.setDefaultInputDevice(id);
    }
    for (const auto& process : processes) {
        // Copied so the scenario stays const; outputDevices is filled from the uid map.
        auto description = process.description;
        for (const auto& uid : process.outputs)
            description.outputDevices.push_back(objects.devices.at(uid));
        objects.processes[description.pid] = system.addProcess(std::move(description));
    }
    for (const auto& failure : failures) {
        // An empty uid becomes noAudioObject, so the call fails for any object.
        const auto object = failure.device.empty() ? noAudioObject : objects.devices.at(failure.device);
        system.fail(failure.call, object, failure.status);
    }
    return objects;
}

} // namespace tolvane
