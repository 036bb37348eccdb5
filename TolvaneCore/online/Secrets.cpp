#include "online/Secrets.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace tolvane {
namespace {

// ICU rather than std::regex: std::regex recurses per character and overflows the stack on the
// long log tails a problem report redacts.
//
// Each pattern replaces whole matches, the secret's name going with its value, except that a
// pattern may keep what its first group matched (the header name before its credentials, the "?"
// before a code). A pattern with a `within` pattern applies only inside the matches of that one.
// ICU keeps a backtracking entry per step of a loop, except for a greedy loop over one character
// set and for a lazy loop whose steps are atomic; long values are matched with those two only, so
// a long text does not exhaust the matcher's stack.
#define SECRET_NAMES "access_token|client_secret|refresh_token"
#define ENCODED_NAMES "access(?:_|%5F)token|client(?:_|%5F)secret|refresh(?:_|%5F)token"
// A value after an encoded "=" ends at "&" or at an encoded one.
#define ENCODED_VALUE R"re(%3D[^&\s"'<>]*?(?=%26|[&\s"'<>]|\z))re"
// Blanks inside JSON that is itself a JSON string: real ones or escaped ones.
#define ESCAPED_BLANKS R"re((?:(?>\s|\\[nrt]))*?)re"

struct Pattern {
    const char* text;
    bool keepsFirstGroup = false;
    const char* within = nullptr;
};

constexpr Pattern patterns[] = {
    // A query or form parameter, its name perhaps with an encoded "_". A quoted value right after
    // "=" is left to the "name = value" pattern below, which masks the quotes and what they hold.
    {"(?:" ENCODED_NAMES R"re()=(?!["'])[^&\s"'<>]*)re"},
    // The same inside an encoded address: "%3Faccess_token%3D…%26".
    {"(?:" ENCODED_NAMES ")" ENCODED_VALUE},
    // A JSON member with a string value.
    {R"re("(?:)re" SECRET_NAMES R"re()"\s*:\s*"[^"]*")re"},
    // The same in JSON written inside a JSON string: {"body":"{\"access_token\":\"…\"}"}. In the
    // value, \" ends it, \\\" is an escaped quote of the inner JSON and \\\\ a backslash.
    {R"re(\\"(?:)re" SECRET_NAMES R"re()\\")re" ESCAPED_BLANKS ":" ESCAPED_BLANKS
     R"re(\\"(?:(?>[^\\"]|\\(?:[^"\\]|\\\\.|\\[^\\"])))*?\\")re"},
    // "access_token: …" and "client_secret = …", the value bare or quoted.
    {"(?:" SECRET_NAMES R"re()[ \t]*[:=][ \t]*(?:"[^"\r\n]*"|'[^'\r\n]*'|[^&\s"'<>]+))re"},
    // A multipart field named after a secret, with its value up to the next boundary line.
    {R"re(name="?(?:)re" SECRET_NAMES
     R"re()"?[^\r\n]*(?:(?>\r?\n[^\r\n]+))*?\r?\n\r?\n[\s\S]*?(?=\r?\n--|\z))re"},
    // An Authorization header or member with a Bearer or Basic credential; the name stays.
    {R"re((Authorization\\?["']?[ \t]*[:=][ \t]*\\?["']?)(?:Bearer|Basic)[ \t]+[^\s"'<>,;\\]+)re", true},
    // The sign-in code as an item of a query, plain or encoded; "code" elsewhere is no secret.
    {R"re(([?&]|%3F|%26)code(?:=[^&\s"'<>]*|)re" ENCODED_VALUE ")", true, R"re((?:\?|%3F)[^\s"'<>]*)re"},
    // The user information of an address ("user:password@" after its scheme); the scheme stays.
    // A scheme starts where no scheme letter stands before it, so a long word is read once.
    {R"re(((?<![a-z0-9+.\-])[a-z][a-z0-9+.\-]*+://)[^/?#\s"'<>@]*+(?:@[^/?#\s"'<>@]*+)*(?=@))re", true},
};
#undef ESCAPED_BLANKS
#undef ENCODED_VALUE
#undef ENCODED_NAMES
#undef SECRET_NAMES
constexpr std::string_view replacement = "[redacted]";

using CompiledPattern = std::unique_ptr<icu::RegexPattern>;

CompiledPattern compiled(const char* text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    CompiledPattern pattern(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(text),
                                                       UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status))
        throw std::logic_error(std::string("redaction pattern does not compile: ") + u_errorName(status));
    return pattern;
}

struct RedactionList {
    struct Entry {
        CompiledPattern pattern;
        bool keepsFirstGroup;
        CompiledPattern within;
    };
    std::vector<Entry> entries;

    RedactionList() {
        for (const Pattern& p : patterns)
            entries.push_back({compiled(p.text), p.keepsFirstGroup, p.within ? compiled(p.within) : nullptr});
    }

    static const RedactionList& shared() {
        static const RedactionList list;
        return list;
    }
};

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

/**
    Splices `rewrite(start, end)` in place of every match of `pattern` in UTF-8 `text`, where
    `start` and `end` are the match's byte offsets. Matching runs on the UTF-8 bytes in place,
    and what lies between matches is copied exactly. Nothing is returned when the matcher or a
    rewrite fails.
*/
template <typename Rewrite>
std::optional<std::string> rewriteMatches(const icu::RegexPattern& pattern, const std::string& text,
                                          Rewrite rewrite) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> input(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    if (U_FAILURE(status))
        return std::nullopt;
    matcher->reset(input.get());

    std::string out;
    std::size_t copied = 0;
    bool matched = false;
    while (matcher->find(status)) {
        const auto start = static_cast<std::size_t>(matcher->start64(status));
        const auto end = static_cast<std::size_t>(matcher->end64(status));
        if (U_FAILURE(status))
            return std::nullopt;
        std::optional<std::string> replaced = rewrite(*matcher, start, end);
        if (!replaced)
            return std::nullopt;
        out.append(text, copied, start - copied);
        out += *replaced;
        copied = end;
        matched = true;
    }
    if (U_FAILURE(status))
        return std::nullopt;
    if (!matched)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

/** "[redacted]" for one match, after what its first group matched when that is kept. */
std::optional<std::string> masked(const std::string& text, const icu::RegexMatcher& matcher,
                                  std::size_t start, bool keepsFirstGroup) {
    if (!keepsFirstGroup)
        return std::string(replacement);
    UErrorCode status = U_ZERO_ERROR;
    const auto kept = static_cast<std::size_t>(matcher.end64(1, status));
    if (U_FAILURE(status))
        return std::nullopt;
    return text.substr(start, kept - start) + std::string(replacement);
}

std::optional<std::string> applied(const RedactionList::Entry& entry, const std::string& text) {
    const auto maskIn = [&entry](const std::string& in) {
        return [&entry, &in](const icu::RegexMatcher& matcher, std::size_t start, std::size_t) {
            return masked(in, matcher, start, entry.keepsFirstGroup);
        };
    };
    if (!entry.within)
        return rewriteMatches(*entry.pattern, text, maskIn(text));
    return rewriteMatches(*entry.within, text,
                          [&](const icu::RegexMatcher&, std::size_t start, std::size_t end) {
                              const std::string span = text.substr(start, end - start);
                              return rewriteMatches(*entry.pattern, span, maskIn(span));
                          });
}

} // namespace

std::string Secrets::redacted(std::string_view text) {
    std::string result(text);
    for (const auto& entry : RedactionList::shared().entries) {
        auto next = applied(entry, result);
        // The matching time is linear, but each blank of the JSON pattern's white-space runs
        // takes a backtracking entry, and ICU's stack limit ends a run of some 300,000 blanks
        // (a 256 KiB log tail stays well inside it). When the matcher gives up, nothing of the
        // text is let through.
        if (!next)
            return std::string(replacement);
        result = std::move(*next);
    }
    return result;
}

} // namespace tolvane
