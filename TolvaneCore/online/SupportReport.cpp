/*
 * Builds the parts of the problem report. tail() opens a log and reads at most its last maxBytes
 * through readRange. It passes the bytes through Utf8::repaired, drops a cut first line and keeps
 * the last lines. It then masks the home folder and secrets. subject(), facts(), body() and
 * mailtoURL() only join strings: the caller passes facts and LogEntry tails to body(), then
 * subject and body to mailtoURL().
 */
#include "online/SupportReport.h"

#include "online/ProductSite.h"
#include "online/Secrets.h"
#include "platform/system/SystemFacts.h"
#include "recorder/TolvanePaths.h"
#include "support/Graphemes.h"
#include "support/PercentEncoding.h"
#include "support/UniqueFd.h"
#include "support/Utf8.h"

#include <unicode/regex.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace tolvane {
namespace {

/** The bytes of `fd` from `start` to `end`, or nothing when reading fails; stops early at the file's end. */
std::optional<std::string> readRange(int fd, off_t start, off_t end) {
    // The buffer is sized for the whole range and later shrunk to what was read.
    std::string bytes(static_cast<std::size_t>(end - start), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, start + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        // A read of 0 means the file ended early, for example because it shrank; the bytes read so
        // far are returned.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

/** The pieces of `text` between line feeds, without the empty one after a final line feed. */
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // "a\nb\n" gives "a" and "b". An empty text gives one empty piece, which is removed here, so
    // tail() then returns nothing.
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

/** ICU's regular expression syntax for exactly `text`. */
std::string escapedPattern(std::string_view text) {
    std::string pattern;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unescaped, so multi-byte characters stay whole; each ASCII
        // punctuation byte gets a backslash, so "/home/a.b" becomes "\/home\/a\.b".
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || byte >= 0x80;
        if (!alphanumeric)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

/** `text` with the home folder written "~" wherever a path or word ends after it. */
std::string maskingHome(const std::string& text, std::string_view home) {
    // The trailing "/" is dropped so that "/home/ana/" also matches "/home/ana/x".
    if (!home.empty() && home.back() == '/')
        home.remove_suffix(1);
    // A home of at most one grapheme is not masked. This includes "/", which is empty once
    // trimmed.
    if (Graphemes::first(home, 1).size() == home.size())
        return text;
    // The match must end at "/", a line end, a blank, a quote, ")", ",", ";" or ":", so
    // "/home/ana" does not mask "/home/anakin". UREGEX_MULTILINE lets "$" match at every line end.
    const std::string pattern = escapedPattern(home) + R"re((?=/|$|[\s"'),;:]))re";
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), UREGEX_MULTILINE, where, status));
    // On any ICU failure the text is returned without the home masked.
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString masked = matcher->replaceAll(u"~", status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    masked.toUTF8String(out);
    return out;
}

} // namespace

std::string_view SupportReport::address() {
    return ProductSite::supportAddress;
}

const std::string& SupportReport::page() {
    // Built once, on first call.
    static const std::string url = "https://" + std::string(ProductSite::host) + "/support/";
    return url;
}

std::vector<std::filesystem::path> SupportReport::logs() {
    return {TolvanePaths::traceLog(), TolvanePaths::recorderLog()};
}

std::optional<std::string> SupportReport::tail(const std::filesystem::path& file, std::size_t lines,
                                               std::size_t maxBytes, std::string_view home) {
    // Only a regular file has an end to seek to: a pipe in a log's place would hold the report
    // (hence O_NONBLOCK), and a folder reports sizes that are no byte counts.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const off_t size = info.st_size;
    // The comparison is done as unsigned to match maxBytes. A 1,000,000-byte file with maxBytes
    // 262,144 gives a start of 737,856.
    const off_t start =
        static_cast<std::uintmax_t>(size) > maxBytes ? size - static_cast<off_t>(maxBytes) : off_t(0);
    const auto bytes = readRange(fd.get(), start, size);
    if (!bytes)
        return std::nullopt;

    const std::string text = Utf8::repaired(*bytes);
    std::string_view whole = text;
    // Reading began mid-file, so the first line may be cut. It is dropped, and a window with no
    // line feed at all gives nothing.
    if (start > 0) {
        const std::size_t firstBreak = whole.find('\n');
        if (firstBreak == std::string_view::npos)
            return std::nullopt;
        whole.remove_prefix(firstBreak + 1);
    }
    const auto all = linesOf(whole);
    if (all.empty())
        return std::nullopt;

    // Keeps the last min(lines, count) lines: 200 of 350 lines start at index 150.
    const auto first = all.end() - static_cast<std::ptrdiff_t>(std::min(lines, all.size()));
    std::string kept;
    for (auto line = first; line != all.end(); ++line) {
        if (line != first)
            kept += '\n';
        kept.append(*line);
    }
    // The home folder is masked before redaction runs over the result.
    return Secrets::redacted(maskingHome(kept, home));
}

std::string SupportReport::modelIdentifier() {
    return SystemFacts::modelIdentifier();
}

std::string SupportReport::subject(std::string_view appVersion) {
    return "Tolvane " + std::string(appVersion) + ": problem report";
}

std::string SupportReport::facts(std::string_view appVersion, std::string_view build, std::string_view system,
                                 std::string_view model) {
    return "Tolvane " + std::string(appVersion) + " (" + std::string(build) + ")\nLinux " +
           std::string(system) + "\nComputer " + std::string(model);
}

std::string SupportReport::body(std::string_view facts, const std::vector<LogEntry>& logs,
                                std::optional<std::size_t> maxLogCharacters) {
    std::string text = "What happened, and what did you expect?\n\n\n\nYour rig (DJ app, controller or "
                       "interface):\n\n\n---\n";
    text.append(facts);
    text += '\n';
    for (const LogEntry& log : logs) {
        // The heading always names logLines, whatever count was passed to tail().
        text += "\n--- last " + std::to_string(logLines) + " lines of " + log.name + " ---\n";
        if (!log.tail) {
            text += "(none)";
        } else if (const auto last = maxLogCharacters ? Graphemes::last(*log.tail, *maxLogCharacters)
                                                      : std::string_view(*log.tail);
                   last.size() < log.tail->size()) {
            text += "(cut)\n";
            text.append(last);
        } else {
            text += *log.tail;
        }
        text += '\n';
    }
    return text;
}

std::string SupportReport::mailtoURL(std::string_view subject, std::string_view body) {
    // The address is inserted as it stands; only the subject and body are percent-encoded.
    return "mailto:" + std::string(address()) + "?subject=" + PercentEncoding::encode(subject) +
           "&body=" + PercentEncoding::encode(body);
}

} // namespace tolvane
