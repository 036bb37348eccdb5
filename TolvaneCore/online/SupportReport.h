#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    The problem report a user mails to the maker: a subject with the version, a short form to
    fill in, the machine's facts and the tails of the two logs, with the home folder shown as
    "~" and access tokens and client secrets masked. This is the pure composition; showing the
    dialogs and handing the mail to a mail program is the application's. Any thread; tail()
    reads one file, modelIdentifier() the firmware's files, everything else is pure.
*/
struct SupportReport {
    /** One attached log: its file name, and its tail when it could be read and holds a line. */
    struct LogEntry {
        std::string name;
        std::optional<std::string> tail;
    };

    /** Lines taken from the end of each log. */
    static constexpr std::size_t logLines = 200;

    static std::string_view address();
    /** The product site's support page. */
    static const std::string& page();
    /** The trace log, then the recorder tool's log. */
    static std::vector<std::filesystem::path> logs();

    /**
        The last `lines` lines of `file`, reading at most its last `maxBytes` bytes, joined with
        line feeds and without a final one; `home` (the user's home folder) becomes "~" and
        secrets "[redacted]". Nothing when the file cannot be read or holds no whole line: a line
        cut by the byte limit is dropped, since its cut-off start could hide a secret's name.
    */
    static std::optional<std::string> tail(const std::filesystem::path& file, std::size_t lines,
                                           std::size_t maxBytes, std::string_view home);

    /** The machine's model as its firmware names it, or "unknown". */
    static std::string modelIdentifier();

    static std::string subject(std::string_view appVersion);
    /** Three lines: the application with its build, the system, the computer. */
    static std::string facts(std::string_view appVersion, std::string_view build, std::string_view system,
                             std::string_view model);

    /**
        The mail's text: the form, the facts and each log under its own heading ("(none)" for a
        log without a tail). With `maxLogCharacters`, a longer tail keeps only its last that many
        characters after a "(cut)" line.
    */
    static std::string body(std::string_view facts, const std::vector<LogEntry>& logs,
                            std::optional<std::size_t> maxLogCharacters);

    /** "mailto:" the support address with the subject and body, all but "A-Za-z0-9-._~" percent-encoded. */
    static std::string mailtoURL(std::string_view subject, std::string_view body);
};

} // namespace tolvane
