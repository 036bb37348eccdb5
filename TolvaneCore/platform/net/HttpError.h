#pragma once

#include <stdexcept>
#include <string>

namespace tolvane {

/**
    A transport failure of the HTTP layer: the request got no HTTP answer (or the answer could not
    be taken). An HTTP status, 404 or 500 included, is an answer, not an HttpError. The codes keep
    the numbers of the URL loading system's error codes, so traces read the same on every platform
    ("URLError -1001" is a time-out). what() never holds the request's address, which may carry
    a token.
*/
class HttpError : public std::runtime_error {
public:
    enum class Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        internationalRoamingOff = -1018,
        dataNotAllowed = -1020,
        /** Plain http to anywhere but 127.0.0.1, or a redirect from https down to http. */
        secureConnectionRequired = -1022,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
        serverCertificateUntrusted = -1202,
    };

    HttpError(Code code, const std::string& message, std::string url = {})
        : std::runtime_error(message), code_(code), url_(std::move(url)) {}

    Code code() const { return code_; }
    /** The address the layer's rules refused (the request's own or a redirect's); else empty. */
    const std::string& url() const { return url_; }

private:
    Code code_;
    std::string url_;
};

} // namespace tolvane
