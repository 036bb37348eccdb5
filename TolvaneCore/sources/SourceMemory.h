#pragma once

#include "sources/SourceRef.h"
#include "support/Json.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    What the application remembers about sources between runs: the source the user chose for each
    combination of connected input devices, and the last sample rate seen for each source. Kept in
    "sources.json" in the support folder as compact JSON; a file that cannot be read or decoded
    counts as absent. A plain value; the application model loads, changes and saves it on its main
    flow and saves after every change.
*/
struct SourceMemory {
    std::map<std::string, SourceRef> choices; ///< by gear key
    std::map<std::string, double> rates;      ///< Hz, by the source's description()

    /** "sources.json" in the support folder. */
    static std::filesystem::path file();

    /**
        The key of a set of gear: the ids in text order joined with "|", so the same devices in any
        order give the same key; no ids give the empty text.
    */
    static std::string key(std::vector<std::string> ids);

    std::optional<SourceRef> choice(const std::vector<std::string>& ids) const;
    /** Replaces any earlier choice for the same gear. */
    void remember(const SourceRef& ref, const std::vector<std::string>& ids);
    /** Empties the choices; the rates stay. */
    void forgetChoices();

    std::optional<double> lastRate(const SourceRef& ref) const;
    void rememberRate(double rate, const SourceRef& ref);

    /** The stored memory, or an empty one when the file is missing, unreadable or malformed. Never throws. */
    static SourceMemory load(const std::filesystem::path& file);
    /**
        Creates the folder, then replaces the file atomically. Throws std::system_error when the folder
        or the file cannot be written, JsonError for a rate that is not finite; the old file then stays.
    */
    void save(const std::filesystem::path& file) const;

    bool operator==(const SourceMemory&) const = default;
};

void to_json(JsonValue& json, const SourceMemory& memory);
/** Either key may be missing; a member of the wrong kind throws JsonError. */
void from_json(const JsonValue& json, SourceMemory& memory);

} // namespace tolvane
