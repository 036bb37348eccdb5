/*
 * Turns preflight checks and severities into their text names and back, and reads a severity from
 * an integer; both directions for checks share one table, so id(), toString and
 * preflightCheckFromString always agree.
 */
#include "recorder/PreflightFinding.h"

#include <array>
#include <utility>

namespace tolvane {
namespace {

using Check = PreflightFinding::Check;

// Each check has one entry; a check with no entry gives an empty view from toString.
constexpr std::array<std::pair<Check, std::string_view>, 6> checkTexts{{
    {Check::source, "source"},
    {Check::signal, "signal"},
    {Check::level, "level"},
    {Check::sampleRate, "sampleRate"},
    {Check::disk, "disk"},
    {Check::folder, "folder"},
}};

} // namespace

std::string_view PreflightFinding::id() const {
    return toString(check);
}

std::string_view toString(PreflightFinding::Check check) {
    for (const auto& [value, text] : checkTexts)
        if (value == check)
            return text;
    return {};
}

std::string_view toString(PreflightFinding::Severity severity) {
    switch (severity) {
    case PreflightFinding::Severity::ok:
        return "ok";
    case PreflightFinding::Severity::warning:
        return "warning";
    case PreflightFinding::Severity::blocker:
        return "blocker";
    }
    return {};
}

std::optional<PreflightFinding::Check> preflightCheckFromString(std::string_view text) {
    for (const auto& [value, name] : checkTexts)
        if (name == text)
            return value;
    return std::nullopt;
}

std::optional<PreflightFinding::Severity> preflightSeverityFromInteger(int value) {
    // The enumerators are 0, 1 and 2, so, for example, 3 or -1 gives nothing rather than an
    // unnamed severity.
    if (value < 0 || value > 2)
        return std::nullopt;
    return static_cast<PreflightFinding::Severity>(value);
}

} // namespace tolvane
