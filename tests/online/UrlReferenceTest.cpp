/*
 * Checks that UrlReference::parse splits a reference into scheme, authority and path while keeping
 * case and port digits exactly as written, and that it refuses malformed authorities. Each table
 * row is parsed and compared field by field. The local operator== compares the four Authority
 * fields so that whole authorities can be checked at once.
 */
#include "online/UrlReference.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

using Authority = UrlReference::Authority;

// Compares all four fields; the EXPECT_TRUE in the loop below is its only use.
bool operator==(const Authority& a, const Authority& b) {
    return a.user == b.user && a.password == b.password && a.host == b.host && a.port == b.port;
}

} // namespace

// Each row gives the text, the expected scheme (nullopt when there is none), the authority
// (nullopt when the text has no '//') and the path, which never includes the query. Scheme and
// host keep their case, the port keeps its leading zero, a bracketed IPv6 host loses its brackets,
// and the password runs up to the '@', so 'pw:x' keeps its colon.
TEST(UrlReference, KeepsSchemeAndAuthorityAsWritten) {
    const struct {
        const char* text;
        std::optional<std::string> scheme;
        std::optional<Authority> authority;
        const char* path;
    } cases[] = {
        {"https://tolvane.app/updates.json", "https", Authority{{}, {}, "tolvane.app", {}}, "/updates.json"},
        {"HTTPS://Tolvane.App:0443/x", "HTTPS", Authority{{}, {}, "Tolvane.App", "0443"}, "/x"},
        {"https://dj@tolvane.app/", "https", Authority{"dj", {}, "tolvane.app", {}}, "/"},
        {"https://dj:pw:x@h:1", "https", Authority{"dj", "pw:x", "h", "1"}, ""},
        {"https://:@h/", "https", Authority{"", "", "h", {}}, "/"},
        {"https://h:/", "https", Authority{{}, {}, "h", ""}, "/"},
        {"https://[::1]:8443/a", "https", Authority{{}, {}, "::1", "8443"}, "/a"},
        {"https:///x", "https", Authority{{}, {}, "", {}}, "/x"},
        {"https:tolvane.app/x", "https", std::nullopt, "tolvane.app/x"},
        {"//h/p", std::nullopt, Authority{{}, {}, "h", {}}, "/p"},
        {"/mixcloud?code=1", std::nullopt, std::nullopt, "/mixcloud"},
    };
    for (const auto& c : cases) {
        const auto parsed = UrlReference::parse(c.text);
        // ASSERT stops the test at the first row that fails to parse, because the checks after it
        // dereference the result; the streamed text names the row.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->scheme, c.scheme) << c.text;
        // Presence is compared on its own, so a missing authority is reported even when the other
        // side has one; contents are compared only when both sides exist.
        EXPECT_EQ(parsed->authority.has_value(), c.authority.has_value()) << c.text;
        if (parsed->authority && c.authority) {
            EXPECT_TRUE(*parsed->authority == *c.authority) << c.text;
        }
        EXPECT_EQ(parsed->path, c.path) << c.text;
    }
    // The rejected texts are, in order: a non-digit port, a second '@', an unclosed bracket, text
    // after ']', a backslash, a space and a stray ']'.
    for (const char* bad : {"https://h:44x/", "https://a@b@c/", "https://[::1/", "https://[::1]x/",
                            "https://h\\@evil/", "https://h /", "https://h]/"})
        EXPECT_FALSE(UrlReference::parse(bad)) << bad;
}
