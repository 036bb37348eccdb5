#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    A URL, or a reference such as an HTTP request target ("/path?query"), read strictly as
    RFC 3986 writes it: a character that no part allows, a "%" without two hexadecimal digits, a
    bracket outside the host, a port that is not digits, or a first path segment with ":" that is
    no scheme, and the text is no reference. Escapes are decoded in the path and in query names
    and values; "+" stays "+", and a piece whose escapes do not decode to UTF-8 stays as written.
    The scheme and the authority's parts are kept as written, escapes and letter case included.
    A plain value.
*/
struct UrlReference {
    /** userinfo "@" host ":" port, each part as written; the host without an IP literal's brackets. */
    struct Authority {
        /** The user name, when there is a userinfo. */
        std::optional<std::string> user;
        /** What follows the first ":" of the userinfo. */
        std::optional<std::string> password;
        std::string host;
        /** The digits after ":"; empty for a ":" without them. */
        std::optional<std::string> port;
    };

    struct QueryItem {
        std::string name;
        /** None when the item has no "="; empty for "name=". */
        std::optional<std::string> value;
    };

    std::string path;
    /** The "&"-separated items in order; none when there is no "?". */
    std::optional<std::vector<QueryItem>> queryItems;
    /** None for a relative reference. */
    std::optional<std::string> scheme;
    /** Present when the reference has "//" and an authority. */
    std::optional<Authority> authority;

    static std::optional<UrlReference> parse(std::string_view text);

    /** The first item called `name`, or null. */
    const QueryItem* firstItem(std::string_view name) const;
};

} // namespace tolvane
