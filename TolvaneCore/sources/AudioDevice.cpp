/*
 * Writes an AudioDevice as a flat JSON object with seven keys and reads it back with every key
 * required, in the same field names.
 */
#include "sources/AudioDevice.h"

namespace tolvane {

void to_json(JsonValue& json, const AudioDevice& d) {
    // The sample rate is the only floating field, and Json::finite rejects NaN and infinities,
    // which JSON has no form for.
    json = JsonValue{{"uid", d.uid},
                     {"name", d.name},
                     {"transport", d.transport},
                     {"inputChannels", d.inputChannels},
                     {"outputChannels", d.outputChannels},
                     {"sampleRate", Json::finite(d.sampleRate)},
                     {"inputTerminal", d.inputTerminal}};
}

void from_json(const JsonValue& json, AudioDevice& d) {
    // Checks the kind first, so a non-object fails under the name "audio device" rather than at
    // its first key.
    Json::object(json, "audio device");
    d.uid = Json::string(json, "uid");
    d.name = Json::string(json, "name");
    d.transport = Json::string(json, "transport");
    d.inputChannels = Json::integer(json, "inputChannels");
    d.outputChannels = Json::integer(json, "outputChannels");
    d.sampleRate = Json::number(json, "sampleRate");
    d.inputTerminal = Json::string(json, "inputTerminal");
}

} // namespace tolvane
