/*
 * Builds each redirect hop from a copy of the previous request. The location is resolved against
 * the hop's URL, the method may turn into a bodiless GET, and credential headers are dropped when
 * the origin changes. isRedirect() names the five statuses that next() handles; the client checks
 * the address rules on the result.
 */
#include "platform/net/HttpRedirect.h"

#include "platform/net/HttpAddress.h"
#include "platform/net/HttpError.h"
#include "platform/net/NetModule.h"

#include <strings.h>

#include <algorithm>
#include <string>

namespace tolvane {

bool HttpRedirect::isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HttpRedirect::carriesCredentials(std::string_view headerName) {
    const auto is = [&](std::string_view name) {
        // Lengths are compared first, so strncasecmp matches whole names only: "Cookie2" and
        // "Cook" do not match.
        return headerName.size() == name.size() &&
               strncasecmp(headerName.data(), name.data(), name.size()) == 0;
    };
    return is("Authorization") || is("Cookie");
}

HttpRequest HttpRedirect::next(const HttpRequest& hop, long status, std::string_view location) {
    HttpRequest next = hop;
    next.url = NetModule::library().resolve(hop.url, location);
    if (next.url.empty())
        throw HttpError(HttpError::Code::badURL, "the redirect's address is not a valid URL",
                        std::string(location));

    if ((status == 303 && hop.method != "HEAD") ||
        ((status == 301 || status == 302) && hop.method == "POST")) {
        next.method = "GET";
        next.body.clear();
        next.bodyFile.reset();
    }

    const auto from = HttpAddress::parse(hop.url);
    const auto to = HttpAddress::parse(next.url);
    // A URL that cannot be parsed counts as another origin, so its credentials are dropped too.
    if (!from || !to || !from->sameOrigin(*to))
        std::erase_if(next.headers, [](const auto& header) { return carriesCredentials(header.first); });
    return next;
}

} // namespace tolvane
