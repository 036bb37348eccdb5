/*
 * Resolves the source a run records, or throws NotFound with a message whose first line is the
 * reason and whose later lines list what can be recorded now. An absent request falls back to the
 * default input device. An app request passes when a process matches its identifier, or its text
 * read as a process id. A device request passes when the hardware knows its UID. On failure the
 * code first asks whether a sound server answers, and then whether the name is an output's
 * monitor, so the reason names the most basic problem found.
 */
#include "SourceLookup.h"

#include "platform/audio/AudioStatusText.h"
#include "platform/audio/AudioSystem.h"
#include "sources/AudioHardware.h"
#include "sources/AudioProcesses.h"
#include "support/IntegerText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Appended to every monitor reason, so the message also says how an output's sound can be recorded
// instead.
constexpr const char* notAnInput =
    ", and an output's monitor is not an input; --app ID records one application";

// False only for the no-sound-server status, which separates "nothing is there" from "nobody
// answered".
bool soundServerAnswers() {
    return AudioSystem::shared().devices().status() != audioNoSoundServer;
}

/** Every source that can be recorded now, one line each: the option that records it, then its name. */
std::string recordableNow() {
    struct Row {
        std::string option;
        std::string name;
    };
    std::vector<Row> rows;
    // Input devices are listed first, then applications, each in the order its lookup returns
    // them.
    for (const AudioDevice& device : AudioHardware::inputDevices())
        rows.push_back({"--device " + device.uid, device.name});
    // The identifier, not the name a sound settings window shows: only the identifier finds it.
    for (const AudioProcess& process : AudioProcesses::all())
        rows.push_back({"--app " + process.bundleID.value_or(std::to_string(process.pid)),
                        process.isPlaying ? process.name : process.name + " (not playing)"});
    if (rows.empty())
        return "nothing is connected or playing now";
    // Every option is padded to the longest one plus two spaces, so the names line up in one
    // column; options of 12 and 20 characters get 10 and 2 spaces.
    std::size_t width = 0;
    for (const Row& row : rows)
        width = std::max(width, row.option.size());
    std::string text = "connected and playing now:";
    for (const Row& row : rows)
        text += "\n  " + row.option + std::string(width - row.option.size() + 2, ' ') + row.name;
    return text;
}

// Unlike the direct throws made after soundServerAnswers() fails, this one attaches the list of
// recordable sources.
[[noreturn]] void notFound(const std::string& reason) {
    throw SourceLookup::NotFound(reason + "\n" + recordableNow());
}

std::string monitorReason(const std::string& monitor, const AudioDevice& output) {
    return monitor + " is the monitor of the output \"" + output.name + "\"" + notAnInput;
}

// When there is no default input, it explains why: no sound server, or a default source that is an
// output's monitor, else the bare reason with the list.
SourceRef defaultInput() {
    if (const auto uid = AudioHardware::defaultInputUID())
        return SourceRef::device(*uid);
    const std::string nothing = "there is no default input device to record";
    if (!soundServerAnswers())
        throw SourceLookup::NotFound(nothing + ": " + audioStatusText(audioNoSoundServer));
    if (const auto monitor = AudioHardware::defaultMonitorUID())
        if (const auto output = AudioHardware::monitoredOutput(*monitor))
            notFound(nothing + ": the default source " + monitorReason(*monitor, *output));
    notFound(nothing);
}

bool isRunning(const std::string& id) {
    if (AudioProcesses::process(id))
        return true;
    // A process id finds the application as well.
    const auto pid = IntegerText::parse(id);
    return pid && *pid >= 1 && *pid <= INT32_MAX && AudioProcesses::process(static_cast<std::int32_t>(*pid));
}

} // namespace

SourceRef SourceLookup::find(const std::optional<SourceRef>& asked) {
    if (!asked)
        return defaultInput();
    const std::string& id = asked->id;
    if (asked->kind == SourceRef::Kind::app) {
        if (isRunning(id))
            return *asked;
        if (!soundServerAnswers())
            throw NotFound(id + " is not running (" + audioStatusText(audioNoSoundServer) + ")");
        notFound(id + " is not running");
    }
    if (AudioHardware::deviceID(id))
        return *asked;
    if (!soundServerAnswers())
        throw NotFound("device not connected: " + id + " (" + audioStatusText(audioNoSoundServer) + ")");
    // Before reporting "not connected", it checks whether the UID is an output's monitor, so the
    // user learns that it is no input.
    if (const auto output = AudioHardware::monitoredOutput(id))
        notFound(monitorReason(id, *output));
    notFound("device not connected: " + id);
}

} // namespace tolvane
