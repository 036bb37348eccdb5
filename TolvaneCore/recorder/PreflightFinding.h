#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    One line of the checklist before a take: what was checked, how bad it is and what to do. Only
    `Preflight` makes findings; within one checklist every check occurs at most once, so the check's
    text is the line's identity. A plain value otherwise.
*/
struct PreflightFinding {
    enum class Check { source, signal, level, sampleRate, disk, folder };
    /** Ordered by badness: ok < warning < blocker. */
    enum class Severity : int { ok = 0, warning = 1, blocker = 2 };

    Check check;
    Severity severity;
    std::string title;
    std::string advice; ///< may be empty

    /** The check's text: "source", "signal", "level", "sampleRate", "disk" or "folder". */
    std::string_view id() const;

    bool operator==(const PreflightFinding&) const = default;

private:
    PreflightFinding(Check check, Severity severity, std::string title, std::string advice)
        : check(check), severity(severity), title(std::move(title)), advice(std::move(advice)) {}
    friend struct Preflight;
};

std::string_view toString(PreflightFinding::Check check);
/** "ok", "warning" or "blocker". */
std::string_view toString(PreflightFinding::Severity severity);
/** The check of exactly one of its texts; any other text gives nothing. */
std::optional<PreflightFinding::Check> preflightCheckFromString(std::string_view text);
/** The severity of 0, 1 or 2; any other integer gives nothing. */
std::optional<PreflightFinding::Severity> preflightSeverityFromInteger(int value);

} // namespace tolvane
