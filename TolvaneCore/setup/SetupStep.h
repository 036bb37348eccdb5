#pragma once

#include "support/Json.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace tolvane {

/**
    One step of the setup: pick the rig again, plug one cable of a rig, play, set the level, allow
    audio input, choose the takes folder. A step names its rig by the rig's `id` and a cable by its
    index in the rig's path (see `Rig::cableSteps`). Its `id` names it among the options of a choice
    request; its JSON form is {"<case>": {<values>}}. A plain value, usable as a hash key.
*/
struct SetupStep {
    struct PickRig {
        bool operator==(const PickRig&) const = default;
    };
    /** Check or plug the cable leaving stop `stop` of the rig `rig`. */
    struct Plug {
        std::string rig;
        std::int64_t stop = 0;
        bool operator==(const Plug&) const = default;
    };
    /** Start the DJ app or the gear and play a track. */
    struct Play {
        std::optional<std::string> rig;
        bool operator==(const Play&) const = default;
    };
    /** Set the record level. */
    struct Level {
        std::optional<std::string> rig;
        bool operator==(const Level&) const = default;
    };
    struct Permissions {
        bool operator==(const Permissions&) const = default;
    };
    struct TakesFolder {
        bool operator==(const TakesFolder&) const = default;
    };

    /** The cases in their fixed order; the hash starts with the position. */
    std::variant<PickRig, Plug, Play, Level, Permissions, TakesFolder> value;

    static SetupStep pickRig() { return {PickRig{}}; }
    static SetupStep plug(std::string rig, std::int64_t stop) { return {Plug{std::move(rig), stop}}; }
    static SetupStep play(std::optional<std::string> rig = std::nullopt) { return {Play{std::move(rig)}}; }
    static SetupStep level(std::optional<std::string> rig = std::nullopt) { return {Level{std::move(rig)}}; }
    static SetupStep permissions() { return {Permissions{}}; }
    static SetupStep takesFolder() { return {TakesFolder{}}; }

    /**
        "pick", "plug-<stop>" (a negative stop keeps its sign: "plug--1"), "play", "level",
        "permissions" or "folder". The rig is left out: two rigs' plug steps of one index share it.
    */
    std::string id() const;

    std::size_t hash() const;

    bool operator==(const SetupStep&) const = default;
};

/** An absent rig is left out, never written as null; the id is not written. */
void to_json(JsonValue& json, const SetupStep& step);
/**
    Exactly one of the six case names must be present; other members are ignored. Throws
    DecodingError: a type mismatch "Invalid number of keys found, expected one." for none or several,
    a type mismatch for a value of the wrong kind, a missing key for a plug without "rig" or "stop".
*/
void from_json(const JsonValue& json, SetupStep& step);

} // namespace tolvane

template <>
struct std::hash<tolvane::SetupStep> {
    std::size_t operator()(const tolvane::SetupStep& step) const noexcept { return step.hash(); }
};
