/*
 * Checks that the bundle handed to the application model holds every one of its twenty-three
 * services, and stops at the first one that is absent.
 */
#include "model/ports/Services.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace tolvane {

void Services::requireAll() const {
    const std::pair<const char*, bool> present[] = {
        {"preferences", preferences != nullptr},
        {"recorder", recorder != nullptr},
        {"audio", audio != nullptr},
        {"captures", captures != nullptr},
        {"hardware", hardware != nullptr},
        {"microphone", microphone != nullptr},
        {"prompts", prompts != nullptr},
        {"desktop", desktop != nullptr},
        {"players", players != nullptr},
        {"nowPlaying", nowPlaying != nullptr},
        {"keychain", keychain != nullptr},
        {"loginItem", loginItem != nullptr},
        {"mixcloud", mixcloud != nullptr},
        {"updates", updates != nullptr},
        {"exporter", exporter != nullptr},
        {"tagger", tagger != nullptr},
        {"takes", takes != nullptr},
        {"traceSink", traceSink != nullptr},
        {"environment", environment != nullptr},
        {"app", app != nullptr},
        {"volumes", volumes != nullptr},
        {"background", background != nullptr},
        {"sourceMemory", sourceMemory != nullptr},
    };
    // The check follows the table's order, so when both recorder and prompts are null only
    // "recorder" is named; the names are the fields' own, telling which member to fill.
    for (const auto& [name, isPresent] : present)
        if (!isPresent)
            throw std::invalid_argument(std::string("the application model needs the service ") + name);
}

} // namespace tolvane
