#pragma once

#include "support/Json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    What a take records from: an audio input device, named by its UID, or an application whose output
    is tapped, named by its identifier (`application.id`, else the binary name). Its one-line text
    form (`description()`) is what the application and the recorder tool pass between them and what
    keys remembered sample rates. A plain value; any thread may use it.
*/
struct SourceRef {
    enum class Kind { device, app };

    Kind kind = Kind::device;
    std::string id; ///< the device UID, or the application identifier

    SourceRef() = default;
    SourceRef(Kind kind, std::string id) : kind(kind), id(std::move(id)) {}
    /**
        Reads the text form back: "app:" and the rest is an application (also with an empty rest);
        any other text is a device UID. Never fails.
    */
    explicit SourceRef(std::string_view descriptor);

    static SourceRef device(std::string uid) { return {Kind::device, std::move(uid)}; }
    static SourceRef app(std::string bundleID) { return {Kind::app, std::move(bundleID)}; }

    /** "app:" and the identifier for an application; the bare UID for a device. */
    std::string description() const;

    bool operator==(const SourceRef&) const = default;
};

/** "device" or "app". */
std::string_view toString(SourceRef::Kind kind);
/** The kind of exactly "device" or "app"; any other text gives nothing. */
std::optional<SourceRef::Kind> sourceKindFromString(std::string_view text);

/** {"kind": "device" or "app", "id": …}. */
void to_json(JsonValue& json, const SourceRef& ref);
/** Both keys are required; another kind throws JsonError. */
void from_json(const JsonValue& json, SourceRef& ref);

} // namespace tolvane

template <>
struct std::hash<tolvane::SourceRef> {
    std::size_t operator()(const tolvane::SourceRef& ref) const noexcept;
};
