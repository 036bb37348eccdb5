#include "online/Secrets.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace tolvane {
namespace {

// ICU rather than std::regex: std::regex recurses per character and overflows the stack on the
// long log tails a problem report redacts.
constexpr const char* patterns[] = {
    R"re((access_token|client_secret)=[^&\s"'<>]*)re",
    R"re("(access_token|client_secret)"\s*:\s*"[^"]*")re",
};
constexpr std::string_view replacement = "[redacted]";

struct RedactionList {
    std::unique_ptr<icu::RegexPattern> compiled[std::size(patterns)];

    RedactionList() {
        for (std::size_t i = 0; i < std::size(patterns); ++i) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError where{};
            compiled[i].reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(patterns[i]),
                                                         UREGEX_CASE_INSENSITIVE, where, status));
            if (U_FAILURE(status))
                throw std::logic_error(std::string("redaction pattern does not compile: ") +
                                       u_errorName(status));
        }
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
    Replaces every match of `pattern` in UTF-8 `text`. Matching runs on the UTF-8 bytes in place,
    and the output is spliced from byte ranges of the input, so what lies between matches is
    copied exactly. Nothing is returned when the matcher fails.
*/
std::optional<std::string> replaceAll(const icu::RegexPattern& pattern, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> input(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    if (U_FAILURE(status))
        return std::nullopt;
    matcher->reset(input.get());

    std::string out;
    std::size_t copied = 0;
    while (matcher->find(status)) {
        const auto start = static_cast<std::size_t>(matcher->start64(status));
        const auto end = static_cast<std::size_t>(matcher->end64(status));
        if (U_FAILURE(status))
            return std::nullopt;
        out.append(text, copied, start - copied);
        out += replacement;
        copied = end;
    }
    if (U_FAILURE(status))
        return std::nullopt;
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace

std::string Secrets::redacted(std::string_view text) {
    std::string result(text);
    for (const auto& pattern : RedactionList::shared().compiled) {
        auto next = replaceAll(*pattern, result);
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
