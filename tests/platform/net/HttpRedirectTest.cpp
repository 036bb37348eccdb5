/*
 * Checks HttpRedirect::next, which turns a hop, the redirect status and the Location value into
 * the next request. The Location is resolved against the hop's URL, and credential headers are
 * removed whenever the next URL is on another origin. The method and body change with the status,
 * and a Location that cannot be parsed raises HttpError with code badURL.
 */
#include "platform/net/HttpRedirect.h"

#include "platform/net/HttpError.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Two credential headers, with names in different case, sit between two plain ones, so the
// expected results show that both are dropped and that the rest keep their order.
const Headers allHeaders = {{"Accept", "application/json"},
                            {"Authorization", "Bearer t0k3n"},
                            {"cookie", "session=s"},
                            {"X-Request", "1"}};
const Headers withoutCredentials = {{"Accept", "application/json"}, {"X-Request", "1"}};

struct OriginCase {
    const char* from;
    const char* location;
    const char* to;
    bool sameOrigin;
};

TEST(HttpRedirect, DropsCredentialsWhenAHopLeavesTheOrigin) {
    // An explicit port 443 with an uppercase host still counts as the same origin. Ports 4001 and
    // 4002 differ, as do http and https, and so does a host that merely begins with the old one. A
    // Location starting with // takes the hop's scheme.
    const OriginCase cases[] = {
        {"https://api.example/a", "/b?x=1", "https://api.example/b?x=1", true},
        {"https://api.example/a/b", "c", "https://api.example/a/c", true},
        {"https://api.example/a", "https://API.example:443/b", "https://API.example:443/b", true},
        {"https://127.0.0.1:4001/a", "https://127.0.0.1:4002/a", "https://127.0.0.1:4002/a", false},
        {"https://api.example/a", "https://www.example/a", "https://www.example/a", false},
        {"https://api.example/a", "https://api.example.evil/a", "https://api.example.evil/a", false},
        {"http://127.0.0.1:4001/a", "https://127.0.0.1:4001/a", "https://127.0.0.1:4001/a", false},
        {"https://api.example/a", "//other.example/a", "https://other.example/a", false},
    };
    for (const auto& c : cases) {
        HttpRequest hop;
        hop.url = c.from;
        hop.headers = allHeaders;
        const HttpRequest next = HttpRedirect::next(hop, 302, c.location);
        EXPECT_EQ(next.url, c.to) << c.from << " -> " << c.location;
        EXPECT_EQ(next.headers, c.sameOrigin ? allHeaders : withoutCredentials)
            << c.from << " -> " << c.location;
    }
}

TEST(HttpRedirect, ChangesTheMethodAsBrowsersDo) {
    struct MethodCase {
        long status;
        const char* method;
        const char* nextMethod;
        bool keepsBody;
    };
    // On 301 and 302 only POST becomes GET, while 303 turns anything but HEAD into GET. The body
    // and body file go exactly when the method is rewritten; 307 and 308 keep everything.
    const MethodCase cases[] = {
        {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "POST", "GET", false},
        {303, "PUT", "GET", false},  {303, "HEAD", "HEAD", true}, {307, "POST", "POST", true},
        {308, "PUT", "PUT", true},   {302, "PUT", "PUT", true},   {301, "GET", "GET", true},
    };
    for (const auto& c : cases) {
        HttpRequest hop;
        hop.url = "https://api.example/upload/";
        hop.method = c.method;
        hop.body = "payload";
        hop.bodyFile = "/tmp/body.multipart";
        const HttpRequest next = HttpRedirect::next(hop, c.status, "/elsewhere");
        EXPECT_EQ(next.method, c.nextMethod) << c.status << " " << c.method;
        EXPECT_EQ(next.body, c.keepsBody ? "payload" : "") << c.status << " " << c.method;
        EXPECT_EQ(next.bodyFile.has_value(), c.keepsBody) << c.status << " " << c.method;
    }
}

TEST(HttpRedirect, RefusesALocationThatIsNoAddress) {
    HttpRequest hop;
    hop.url = "https://api.example/a";
    try {
        // The bracket never closes, so the Location is no address; an exception of any other type
        // escapes and fails the test as well.
        HttpRedirect::next(hop, 302, "https://[broken/");
        ADD_FAILURE() << "the location was taken";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.code(), HttpError::Code::badURL);
    }
}

} // namespace
