#include "platform/net/HttpRedirect.h"

#include "platform/net/HttpAddress.h"
#include "platform/net/HttpError.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tolvane {
namespace {

/** `location` read against `base`, as libcurl resolves a Location header; empty when it cannot. */
std::string resolved(const std::string& base, std::string_view location) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    const std::string target(location);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, target.c_str(), 0) != CURLUE_OK)
        return {};
    char* text = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return {};
    std::string url(text);
    curl_free(text);
    return url;
}

} // namespace

bool HttpRedirect::isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HttpRedirect::carriesCredentials(std::string_view headerName) {
    const auto is = [&](std::string_view name) {
        return headerName.size() == name.size() &&
               strncasecmp(headerName.data(), name.data(), name.size()) == 0;
    };
    return is("Authorization") || is("Cookie");
}

HttpRequest HttpRedirect::next(const HttpRequest& hop, long status, std::string_view location) {
    HttpRequest next = hop;
    next.url = resolved(hop.url, location);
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
    if (!from || !to || !from->sameOrigin(*to))
        std::erase_if(next.headers, [](const auto& header) { return carriesCredentials(header.first); });
    return next;
}

} // namespace tolvane
