/*
 * Reads version text into release numbers and prerelease identifiers, and orders two versions.
 * parse() trims blanks, drops a leading "v", splits the text at the first "-" into a dotted core
 * of numbers and dotted identifiers after it, and rejects the whole text when any piece is bad.
 * operator< compares the numbers position by position, then the prerelease lists; the header's
 * operator> and operator== are both built on it.
 */
#include "online/ReleaseVersion.h"

#include "support/IntegerText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace tolvane {
namespace {

// Nine digits keep every number at most 999,999,999, well inside std::int64_t.
constexpr std::size_t maxNumbers = 4;
constexpr std::size_t maxDigits = 9;

/** Tabs and the space separators of Unicode; line breaks are not blanks here. */
bool isBlank(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

// Walks code points from both ends; a malformed UTF-8 sequence (c < 0) stops the walk, so such
// bytes are kept rather than trimmed. A tab and a trailing no-break space around "1.2" leave
// "1.2".
std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t start = 0;
    auto end = static_cast<int32_t>(text.size());
    while (start < end) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, end, c);
        if (c < 0 || !isBlank(c))
            break;
        start = next;
    }
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isBlank(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

/** Every piece between separators, empty ones included. */
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    // "1..2" gives "1", "" and "2", and an empty text gives one empty piece; parse() relies on
    // those empty pieces to reject the text.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

bool isAsciiAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Length and non-ASCII bytes are checked before IntegerText::parse sees the piece, and a negative
// result is refused.
std::optional<std::int64_t> releaseNumber(std::string_view piece) {
    if (piece.empty() || piece.size() > maxDigits ||
        std::any_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    const auto value = IntegerText::parse(piece);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

/**
    Negative, 0 or positive as identifier `a` sorts before, with or after `b`: numbers by value
    and before words, words by their bytes.
*/
int compareIdentifiers(std::string_view a, std::string_view b) {
    // Identifiers are ASCII letters and digits here. "2" against "10" gives -1, "2" against "beta"
    // gives -1, and "alpha" against "beta" compares bytes.
    const auto numberA = IntegerText::parse(a);
    const auto numberB = IntegerText::parse(b);
    if (numberA && numberB)
        return *numberA < *numberB ? -1 : *numberA > *numberB ? 1 : 0;
    if (numberA || numberB)
        return numberA ? -1 : 1;
    return a.compare(b);
}

} // namespace

std::optional<ReleaseVersion> ReleaseVersion::parse(std::string_view text) {
    text = trimmed(text);
    // Only one lower-case "v" is dropped.
    if (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);

    ReleaseVersion version;
    version.description = std::string(text);
    const std::size_t hyphen = text.find('-');
    // With no hyphen, substr(0, npos) is the whole text. An empty text or a lone "v" splits into
    // one empty piece, which releaseNumber refuses.
    const auto core = split(text.substr(0, hyphen), '.');
    if (core.size() > maxNumbers)
        return std::nullopt;
    for (const std::string_view piece : core) {
        const auto number = releaseNumber(piece);
        if (!number)
            return std::nullopt;
        version.numbers.push_back(*number);
    }
    if (hyphen == std::string_view::npos)
        return version;
    // A second "-" stays inside an identifier and fails the letters-and-digits check, so "1.0-a-b"
    // is refused. So is "1.0-", whose single identifier is empty.
    for (const std::string_view identifier : split(text.substr(hyphen + 1), '.')) {
        if (identifier.empty() || !std::all_of(identifier.begin(), identifier.end(), isAsciiAlphanumeric))
            return std::nullopt;
        version.prerelease.emplace_back(identifier);
    }
    return version;
}

bool operator<(const ReleaseVersion& a, const ReleaseVersion& b) {
    // Missing positions count as 0, so "1.2" and "1.2.0" stay equal through this loop.
    const std::size_t positions = std::max(a.numbers.size(), b.numbers.size());
    for (std::size_t i = 0; i < positions; ++i) {
        const std::int64_t x = i < a.numbers.size() ? a.numbers[i] : 0;
        const std::int64_t y = i < b.numbers.size() ? b.numbers[i] : 0;
        if (x != y)
            return x < y;
    }
    // When either side has no prerelease, `a` is smaller only if `a` has one and `b` has none:
    // "1.0-beta" < "1.0".
    if (a.prerelease.empty() || b.prerelease.empty())
        return !a.prerelease.empty() && b.prerelease.empty();
    const std::size_t shared = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < shared; ++i) {
        // The first pair written differently decides, even when it reads as one number ("01", "1").
        if (a.prerelease[i] != b.prerelease[i])
            return compareIdentifiers(a.prerelease[i], b.prerelease[i]) < 0;
    }
    // All shared identifiers are equal, so the shorter list sorts first: "1.0-beta" <
    // "1.0-beta.1".
    return a.prerelease.size() < b.prerelease.size();
}

} // namespace tolvane
