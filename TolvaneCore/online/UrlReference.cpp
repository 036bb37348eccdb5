/*
 * Parses URL text strictly into a UrlReference by peeling parts off the back and front in turn. It
 * validates every character and escape first, then cuts off the fragment, then the query, then a
 * scheme, then a "//" authority handed to authorityOf, and leaves the rest as the path. Brackets
 * are refused everywhere except around an authority's host literal. Only the path and the query
 * names and values pass through decoded(); the scheme and authority stay as written.
 */
#include "online/UrlReference.h"

#include "support/Utf8.h"

#include <algorithm>

namespace tolvane {
namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreservedOrSubDelim(char c) {
    return isAlpha(c) || isDigit(c) || std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

/** Every character is allowed in some part of a URI, and every "%" starts a valid escape. */
bool hasValidCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Two characters must follow the "%": a "%4" at the end fails, as does "%G1". When
            // both are hex digits, they are skipped.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
        } else if (!isUnreservedOrSubDelim(c) &&
                   std::string_view(":@/?#[]").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

int hexValue(char c) {
    // Only called on characters that isHex accepted. OR-ing with 0x20 turns "A" to "F" into "a" to
    // "f".
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

/** Percent-decoded; text whose escapes do not decode to UTF-8 stays as it was written. */
std::string decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    // Decoding is all-or-nothing per piece. "%C3%A9" gives "é", but "%FF" decodes to a lone byte
    // that is no UTF-8, so the piece stays "%FF".
    return Utf8::isValid(out) ? out : std::string(text);
}

bool isScheme(std::string_view text) {
    return !text.empty() && isAlpha(text[0]) && std::all_of(text.begin(), text.end(), [](char c) {
        return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
    });
}

bool hasNoBrackets(std::string_view text) {
    return text.find_first_of("[]") == std::string_view::npos;
}

/** userinfo "@" host [":" port], the host a name or a bracketed literal; nothing when malformed. */
std::optional<UrlReference::Authority> authorityOf(std::string_view authority) {
    UrlReference::Authority parts;
    // The last "@" ends the userinfo. A userinfo still holding an "@" or a bracket is refused.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        if (userInfo.find_first_of("[]@") != std::string_view::npos)
            return std::nullopt;
        // The user ends at the first colon, so "a:b:c" gives user "a" and password "b:c".
        const std::size_t colon = userInfo.find(':');
        parts.user = std::string(userInfo.substr(0, colon));
        if (colon != std::string_view::npos)
            parts.password = std::string(userInfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    std::optional<std::string_view> port;
    // A bracketed literal such as "[::1]:8080" gives host "::1" and port "8080". Anything but ":"
    // after the "]" is refused.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return std::nullopt;
        if (!rest.empty())
            port = rest.substr(1);
        authority = authority.substr(1, close - 1);
        if (!hasNoBrackets(authority))
            return std::nullopt;
    } else {
        // An unbracketed host ends at its first colon, so "a:b:c" leaves port "b:c", which the
        // digit check then refuses.
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            authority = authority.substr(0, colon);
        }
        if (!hasNoBrackets(authority))
            return std::nullopt;
    }
    if (port) {
        // An empty port passes this check and is kept as "".
        if (!std::all_of(port->begin(), port->end(), isDigit))
            return std::nullopt;
        parts.port = std::string(*port);
    }
    parts.host = std::string(authority);
    return parts;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        // Always yields at least one piece, empty ones included: "a&&b" gives "a", "" and "b", and
        // "" gives one empty piece.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        pieces.push_back(text.substr(start, end - start));
        if (end == text.size())
            return pieces;
        start = end + 1;
    }
}

} // namespace

std::optional<UrlReference> UrlReference::parse(std::string_view reference) {
    if (!hasValidCharacters(reference))
        return std::nullopt;
    const std::size_t hash = reference.find('#');
    if (hash != std::string_view::npos) {
        const std::string_view fragment = reference.substr(hash + 1);
        // The fragment is validated but not stored.
        if (fragment.find('#') != std::string_view::npos || !hasNoBrackets(fragment))
            return std::nullopt;
        reference = reference.substr(0, hash);
    }
    std::optional<std::string_view> query;
    const std::size_t question = reference.find('?');
    if (question != std::string_view::npos) {
        query = reference.substr(question + 1);
        reference = reference.substr(0, question);
        if (!hasNoBrackets(*query))
            return std::nullopt;
    }
    std::optional<std::string> scheme;
    const std::size_t colon = reference.find(':');
    // A colon counts as a scheme separator only before the first "/", or anywhere when there is
    // none. "a/b:c" is therefore a path, while "1a:b" has an invalid scheme and is refused.
    if (colon != std::string_view::npos && colon < reference.find('/')) {
        if (!isScheme(reference.substr(0, colon)))
            return std::nullopt;
        scheme = std::string(reference.substr(0, colon));
        reference.remove_prefix(colon + 1);
    }
    std::optional<Authority> authority;
    // The authority runs to the next "/" or to the end, and the path keeps its leading "/".
    if (reference.substr(0, 2) == "//") {
        const std::size_t pathStart = std::min(reference.find('/', 2), reference.size());
        authority = authorityOf(reference.substr(2, pathStart - 2));
        if (!authority)
            return std::nullopt;
        reference.remove_prefix(pathStart);
    }
    if (!hasNoBrackets(reference))
        return std::nullopt;

    UrlReference parsed{decoded(reference), std::nullopt, std::move(scheme), std::move(authority)};
    // A bare "?" still gives queryItems, holding one item with an empty name and no value.
    if (query) {
        parsed.queryItems.emplace();
        for (const std::string_view item : split(*query, '&')) {
            const std::size_t equals = item.find('=');
            if (equals == std::string_view::npos)
                parsed.queryItems->push_back({decoded(item), std::nullopt});
            else
                parsed.queryItems->push_back(
                    {decoded(item.substr(0, equals)), decoded(item.substr(equals + 1))});
        }
    }
    return parsed;
}

const UrlReference::QueryItem* UrlReference::firstItem(std::string_view name) const {
    if (!queryItems)
        return nullptr;
    // Names compare after decoding, exactly and case-sensitively. Later duplicates are ignored.
    const auto found = std::find_if(queryItems->begin(), queryItems->end(),
                                    [&](const QueryItem& item) { return item.name == name; });
    return found == queryItems->end() ? nullptr : &*found;
}

} // namespace tolvane
