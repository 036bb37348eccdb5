/*
 * Builds AudioProcess records from the shared AudioSystem's process objects, and looks them up by
 * pid or by application identifier. describe does the reads for one object, with fallbacks for
 * each field. all describes and sorts every process, and playing and the identifier lookup filter
 * that list. outputDevices turns a process's device objects into records by UID.
 */
#include "sources/AudioProcesses.h"

#include "platform/audio/AudioSystem.h"
#include "sources/AudioHardware.h"
#include "support/TextCompare.h"

#include <algorithm>

namespace tolvane {

std::optional<AudioProcess> AudioProcesses::describe(AudioObjectID id) {
    auto& system = AudioSystem::shared();
    const auto pid = system.processPID(id);
    // A failed read and a pid of 0 or below both drop the object.
    if (!pid || *pid < 1)
        return std::nullopt;
    AudioProcess process;
    process.pid = *pid;
    // An empty identifier stays absent, so the name fallback below skips it.
    if (auto bundleID = system.processBundleID(id); bundleID && !bundleID->empty())
        process.bundleID = std::move(bundleID).value();
    if (auto name = system.applicationName(process.pid); name && !name->empty())
        process.name = std::move(name).value();
    else
        process.name = process.bundleID.value_or(std::to_string(process.pid));
    // A failed read counts as not playing.
    process.isPlaying = system.processIsRunningOutput(id).valueOr(false);
    return process;
}

std::vector<AudioProcess> AudioProcesses::all() {
    std::vector<AudioProcess> result;
    for (const auto id : AudioSystem::shared().processes().valueOr({}))
        if (auto process = describe(id))
            result.push_back(std::move(*process));
    // stable_sort with pid as the tie-break gives a fixed order. Two processes both named "Music"
    // come out by ascending pid.
    std::stable_sort(result.begin(), result.end(), [](const AudioProcess& a, const AudioProcess& b) {
        const auto order = TextCompare::localizedCaseInsensitive(a.name, b.name);
        return order != 0 ? order < 0 : a.pid < b.pid;
    });
    return result;
}

std::vector<AudioProcess> AudioProcesses::playing() {
    auto result = all();
    std::erase_if(result, [](const AudioProcess& process) { return !process.isPlaying; });
    return result;
}

std::optional<AudioObjectID> AudioProcesses::objectID(std::int32_t pid) {
    const auto id = AudioSystem::shared().processForPID(pid);
    if (!id || *id == noAudioObject)
        return std::nullopt;
    return *id;
}

std::optional<AudioProcess> AudioProcesses::process(std::int32_t pid) {
    const auto id = objectID(pid);
    return id ? describe(*id) : std::nullopt;
}

std::optional<AudioProcess> AudioProcesses::process(const std::string& bundleID) {
    std::optional<AudioProcess> first;
    // Walks the sorted list, so "first" means first in all() order. A playing match returns at
    // once.
    for (auto& process : all()) {
        if (!process.bundleID || !TextCompare::equalIgnoringCase(*process.bundleID, bundleID))
            continue;
        if (process.isPlaying)
            return process;
        if (!first)
            first = std::move(process);
    }
    return first;
}

std::vector<AudioDevice> AudioProcesses::outputDevices(AudioObjectID processObject) {
    auto& system = AudioSystem::shared();
    std::vector<std::string> uids;
    // UIDs are collected first, then each is looked up again through AudioHardware. A device whose
    // UID read fails or whose record cannot be made is skipped.
    for (const auto id : system.processOutputDevices(processObject).valueOr({}))
        if (auto uid = system.deviceUID(id))
            uids.push_back(std::move(uid).value());
    std::vector<AudioDevice> result;
    for (const auto& uid : uids)
        if (auto device = AudioHardware::device(uid))
            result.push_back(std::move(*device));
    return result;
}

} // namespace tolvane
