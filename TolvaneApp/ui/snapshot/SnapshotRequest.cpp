/*
 * Parses a snapshot request from the raw argument list. Option values are looked up by first
 * occurrence, and the scene value is cut at colons. Its first piece is matched against a fixed
 * name table, and anything unmatched falls to the rig scenes. The accessors read the later pieces
 * on demand, so a request keeps its text rather than parsed fields.
 */
#include "ui/snapshot/SnapshotRequest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace tolvane {
namespace {

constexpr const char* defaultRig = "controller-tablet";

// Names are compared exactly. "deck", "pick" and "plug" are not here, so they become rig requests.
// The empty entry catches values such as "" or ":" that leave no pieces.
constexpr std::array<std::pair<std::string_view, SnapshotRequest::Scene>, 17> named{{
    {"main", SnapshotRequest::Scene::main},
    {"playback", SnapshotRequest::Scene::playback},
    {"advanced", SnapshotRequest::Scene::advanced},
    {"playback-advanced", SnapshotRequest::Scene::playbackAdvanced},
    {"settings", SnapshotRequest::Scene::settings},
    {"first", SnapshotRequest::Scene::first},
    {"settings-full", SnapshotRequest::Scene::settingsFull},
    {"takes", SnapshotRequest::Scene::takes},
    {"menu", SnapshotRequest::Scene::menu},
    {"setup", SnapshotRequest::Scene::setup},
    {"report", SnapshotRequest::Scene::report},
    {"nomail", SnapshotRequest::Scene::nomail},
    {"postname", SnapshotRequest::Scene::postname},
    {"microphone", SnapshotRequest::Scene::microphone},
    {"icon", SnapshotRequest::Scene::icon},
    {"dmg", SnapshotRequest::Scene::dmg},
    {"", SnapshotRequest::Scene::main},
}};

// Only the first occurrence counts. If it is the last argument there is no value, and the option
// counts as absent. The value is taken as it is, even when it begins with "--".
std::optional<std::string> valueAfter(const std::vector<std::string>& arguments, std::string_view option) {
    const auto found = std::find(arguments.begin(), arguments.end(), option);
    if (found == arguments.end() || std::next(found) == arguments.end())
        return std::nullopt;
    return *std::next(found);
}

// Example: "setup:2::mixer" gives "setup", "2" and "mixer". The loop runs one step past the last
// colon so the trailing piece is taken, while "" or ":" give no pieces.
std::vector<std::string> split(const std::string& value) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= value.size()) {
        const auto end = std::min(value.find(':', start), value.size());
        if (end > start)
            pieces.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

/** A whole decimal number: an optional sign, then ASCII digits only, within range. */
std::optional<int> wholeNumber(const std::string& text) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    // from_chars on long long refuses values past its range, and the int check below refuses the
    // rest. For example, "+07" gives 7, while "1e3" and " 5" were already refused by the digit
    // test.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    value = negative ? -value : value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

SnapshotRequest SnapshotRequest::parse(const std::vector<std::string>& arguments) {
    SnapshotRequest request;
    request.idle = std::find(arguments.begin(), arguments.end(), "--idle") != arguments.end();
    if (const auto folder = valueAfter(arguments, "--takes-folder"))
        request.takesFolder = std::filesystem::path(*folder);
    const auto value = valueAfter(arguments, "--scene");
    if (!value)
        return request;
    request.pieces = split(*value);
    // A value of only ":" has no name; it counts as the empty value, "main".
    const std::string& first = request.name();
    const auto known =
        std::find_if(named.begin(), named.end(), [&](const auto& entry) { return entry.first == first; });
    request.scene = known == named.end() ? Scene::rig : known->second;
    return request;
}

const std::string& SnapshotRequest::name() const {
    static const std::string none;
    return pieces.empty() ? none : pieces.front();
}

const std::string& SnapshotRequest::variant() const {
    static const std::string none;
    return pieces.size() < 2 ? none : pieces[1];
}

SnapshotRequest::Guide SnapshotRequest::guide() const {
    const auto stage = wholeNumber(variant());
    // A missing, non-numeric or zero stage gives the default guide with no rig. "setup:3:mixer"
    // gives stage 3 and rig "mixer", and "setup:2" gives stage 2 with the default rig.
    if (!stage || *stage == 0)
        return {};
    return {*stage, pieces.size() > 2 ? pieces[2] : std::string(defaultRig)};
}

std::string SnapshotRequest::rigId() const {
    return pieces.size() > 1 ? pieces[1] : std::string(defaultRig);
}

} // namespace tolvane
