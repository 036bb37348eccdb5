#pragma once

#include "platform/net/HttpClient.h"

#include <functional>
#include <string>

namespace tolvane {

/**
    The real HTTP client, on libcurl. Each send() runs its own transfer on the calling thread, so
    one client may serve several threads at once; the client holds only its options. Redirects
    are followed here, hop by hop, so that each hop passes the same address rules as the request
    itself. libcurl is in the network module, loaded on the first send (NetModule); without the
    module a send throws HttpError.
*/
class CurlHttpClient final : public HttpClient {
public:
    struct Options {
        /** PEM certificates trusted instead of the system's store (tests' own servers). */
        std::string trustedCertificatesPem;
        /**
            Asked with the numeric address before every connection; false refuses the connection
            and the request fails with HttpError cannotConnectToHost. Called on the sending thread.
        */
        std::function<bool(const std::string& address)> allowPeer;
    };

    CurlHttpClient();
    explicit CurlHttpClient(Options options);
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpResponse send(const HttpRequest& request, std::stop_token stop = {}, Progress progress = {}) override;

private:
    Options options_;
};

} // namespace tolvane
