/*
 * Parses and resolves URLs with libcurl's URL API, so addresses are read the same way the
 * transfers read them. Each call makes its own URL handle, which UrlHandle frees, and part()
 * copies a component out and frees libcurl's string.
 */
#include "platform/net/module/CurlUrls.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tolvane::CurlUrls {
namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

void lowercase(std::string& text) {
    // unsigned char keeps tolower's argument in range for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
}

std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK)
        return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

} // namespace

std::optional<HttpAddress> parse(const std::string& url) {
    UrlHandle handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    const auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host)
        return std::nullopt;
    lowercase(*scheme);
    lowercase(*host);
    return HttpAddress{*scheme, *host, port ? std::atoi(port->c_str()) : 0};
}

std::string resolve(const std::string& base, std::string_view location) {
    UrlHandle handle(curl_url(), &curl_url_cleanup);
    const std::string target(location);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, target.c_str(), 0) != CURLUE_OK)
        return {};
    return part(handle.get(), CURLUPART_URL).value_or("");
}

} // namespace tolvane::CurlUrls
