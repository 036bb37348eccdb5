#include "platform/net/HttpAddress.h"

#include "platform/net/HttpError.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tolvane {
namespace {

using Code = HttpError::Code;

void lowercase(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
}

} // namespace

std::optional<HttpAddress> HttpAddress::parse(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which, unsigned int flags = 0) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK)
            return std::nullopt;
        std::string value(text);
        curl_free(text);
        return value;
    };
    auto scheme = part(CURLUPART_SCHEME);
    auto host = part(CURLUPART_HOST);
    const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host)
        return std::nullopt;
    lowercase(*scheme);
    lowercase(*host);
    return HttpAddress{*scheme, *host, port ? std::atoi(port->c_str()) : 0};
}

HttpAddress HttpAddress::checked(const std::string& url, bool cameFromHttps) {
    const auto address = parse(url);
    if (!address)
        throw HttpError(Code::badURL, "the address is not a valid URL", url);
    if (address->scheme == "https")
        return *address;
    if (address->scheme != "http")
        throw HttpError(Code::unsupportedURL, "only https addresses are supported", url);
    if (cameFromHttps)
        throw HttpError(Code::secureConnectionRequired, "a redirect from https to plain http was refused",
                        url);
    if (!address->isLoopback())
        throw HttpError(Code::secureConnectionRequired, "plain http is allowed only to 127.0.0.1", url);
    return *address;
}

} // namespace tolvane
