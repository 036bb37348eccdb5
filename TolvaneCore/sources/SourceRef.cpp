/*
 * Converts a source reference between its one-line text form, its kind word and a JSON object, and
 * hashes it for unordered containers. The text form puts "app:" before application identifiers and
 * leaves device UIDs bare.
 */
#include "sources/SourceRef.h"

namespace tolvane {
namespace {

constexpr std::string_view appPrefix = "app:";

} // namespace

SourceRef::SourceRef(std::string_view descriptor) {
    // substr clamps to the descriptor's length, so text shorter than "app:" is simply a device
    // UID.
    if (descriptor.substr(0, appPrefix.size()) == appPrefix) {
        kind = Kind::app;
        id = descriptor.substr(appPrefix.size());
    } else {
        kind = Kind::device;
        id = descriptor;
    }
}

std::string SourceRef::description() const {
    return kind == Kind::app ? std::string(appPrefix) + id : id;
}

std::string_view toString(SourceRef::Kind kind) {
    return kind == SourceRef::Kind::app ? "app" : "device";
}

std::optional<SourceRef::Kind> sourceKindFromString(std::string_view text) {
    if (text == "device")
        return SourceRef::Kind::device;
    if (text == "app")
        return SourceRef::Kind::app;
    return std::nullopt;
}

void to_json(JsonValue& json, const SourceRef& ref) {
    json = JsonValue{{"kind", toString(ref.kind)}, {"id", ref.id}};
}

void from_json(const JsonValue& json, SourceRef& ref) {
    Json::object(json, "source");
    // The kind is checked before "id" is read, so a bad kind throws even when "id" is missing.
    const auto kind = sourceKindFromString(Json::string(json, "kind"));
    if (!kind)
        throw JsonError("kind is not \"device\" or \"app\"");
    ref.kind = *kind;
    ref.id = Json::string(json, "id");
}

} // namespace tolvane

std::size_t std::hash<tolvane::SourceRef>::operator()(const tolvane::SourceRef& ref) const noexcept {
    // Hashes the kind's word rather than its enum value, then mixes in the id hash with a constant
    // and shifted copies of the kind hash.
    const std::size_t kind = std::hash<std::string_view>{}(tolvane::toString(ref.kind));
    const std::size_t id = std::hash<std::string>{}(ref.id);
    return kind ^ (id + 0x9e3779b97f4a7c15ULL + (kind << 6) + (kind >> 2));
}
