/*
 * Turns a SetupStep into its option id, a hash and a one-key JSON form, and reads that form back.
 * The cases table lists each variant alternative in variant order with its JSON name and a reader.
 * to_json picks the name by the variant's index, and from_json finds the single name present and
 * calls its reader on the nested object. The hash mixes the variant index first, then the case's
 * own values.
 */
#include "setup/SetupStep.h"

#include "setup/DecodingReader.h"
#include "support/Overloaded.h"

#include <array>

namespace tolvane {
namespace {

using Reader = DecodingReader;

/** One case in the order of the variant: its JSON name and how its values are read. */
struct CaseForm {
    // The key of this case in the outer JSON object: to_json writes it and from_json looks for it.
    std::string_view name;
    SetupStep (*read)(const Reader& values);
};

// Must follow the variant's alternative order. to_json indexes this table with value.index(), so
// swapping two entries would write the wrong name for both cases.
constexpr std::array<CaseForm, 6> cases{{
    {"pickRig", [](const Reader&) { return SetupStep::pickRig(); }},
    {"plug",
     [](const Reader& v) {
         auto rig = v.string("rig"); // before the stop, so a plug missing both names "rig"
         return SetupStep::plug(std::move(rig), v.integer("stop"));
     }},
    {"play", [](const Reader& v) { return SetupStep::play(v.optionalString("rig")); }},
    {"level", [](const Reader& v) { return SetupStep::level(v.optionalString("rig")); }},
    {"permissions", [](const Reader&) { return SetupStep::permissions(); }},
    {"takesFolder", [](const Reader&) { return SetupStep::takesFolder(); }},
}};
// Stops the build when a case is added to the variant but not here, or the other way round. The
// order of the entries is not checked.
static_assert(cases.size() == std::variant_size_v<decltype(SetupStep::value)>);

void mix(std::size_t& seed, std::size_t value) {
    // A hash_combine step: the constant and the shifts spread value's bits, so the same values
    // mixed in another order give another seed.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void mixRig(std::size_t& seed, const std::optional<std::string>& rig) {
    // Mixing a presence flag first gives an absent rig and a present one different sequences of
    // mixed values.
    mix(seed, rig ? 1 : 0);
    if (rig)
        mix(seed, std::hash<std::string>{}(*rig));
}

} // namespace

std::string SetupStep::id() const {
    return std::visit(Overloaded{
                          [](const PickRig&) -> std::string { return "pick"; },
                          [](const Plug& plug) { return "plug-" + std::to_string(plug.stop); },
                          [](const Play&) -> std::string { return "play"; },
                          [](const Level&) -> std::string { return "level"; },
                          [](const Permissions&) -> std::string { return "permissions"; },
                          [](const TakesFolder&) -> std::string { return "folder"; },
                      },
                      value);
}

std::size_t SetupStep::hash() const {
    std::size_t seed = 0;
    // The index goes in first, so cases without values, like pickRig and permissions, still hash
    // apart.
    mix(seed, value.index());
    std::visit(Overloaded{
                   [&](const Plug& plug) {
                       mix(seed, std::hash<std::string>{}(plug.rig));
                       mix(seed, std::hash<std::int64_t>{}(plug.stop));
                   },
                   [&](const Play& play) { mixRig(seed, play.rig); },
                   [&](const Level& level) { mixRig(seed, level.rig); },
                   [](const auto&) {},
               },
               value);
    return seed;
}

// The values object is filled by case and put under the case name last. Cases with no values get
// an empty object, e.g. {"pickRig": {}}.
void to_json(JsonValue& json, const SetupStep& step) {
    auto values = JsonValue::object();
    std::visit(Overloaded{
                   [&](const SetupStep::Plug& plug) {
                       values["rig"] = plug.rig;
                       values["stop"] = plug.stop;
                   },
                   [&](const SetupStep::Play& play) {
                       if (play.rig)
                           values["rig"] = *play.rig;
                   },
                   [&](const SetupStep::Level& level) {
                       if (level.rig)
                           values["rig"] = *level.rig;
                   },
                   [](const auto&) {},
               },
               step.value);
    json = JsonValue::object();
    json[std::string(cases[step.value.index()].name)] = std::move(values);
}

void from_json(const JsonValue& json, SetupStep& step) {
    const Reader object(json, "SetupStep");
    const CaseForm* found = nullptr;
    // Counts every match rather than stopping at the first. An object with both "play" and "level"
    // is then rejected instead of being read as play.
    int present = 0;
    for (const auto& form : cases) {
        if (object.contains(form.name)) {
            found = &form;
            ++present;
        }
    }
    // Zero names and several names both fail here. mismatch throws, which keeps found from being
    // null below.
    if (present != 1)
        object.mismatch("Invalid number of keys found, expected one.");
    // child requires the case's value to be an object before the reader runs. Missing-key errors
    // then come from that nested Reader.
    step = found->read(object.child(found->name, "an object"));
}

} // namespace tolvane
