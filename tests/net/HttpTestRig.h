#pragma once

// The test program is built with the definitions cpp-httplib's library was built with; the TLS
// server needs this one in any case.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include "platform/net/CurlHttpClient.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tolvane::test {

/** A request as a rig server received it. */
struct RigRequest {
    std::string scheme; // "http" or "https"
    std::string method;
    std::string path;
    std::string target; // path and query as sent
    std::multimap<std::string, std::string> headers;
    std::string body;
};

/**
    Two HTTP servers on 127.0.0.1 for tests of the online services: one over https, with a
    certificate made when the test process first needs it (never stored in the repository), and
    one over plain http. Both serve the same routes and write one request log. Routes may be added
    at any time; a request without a route gets 404. Handlers run on the servers' threads.

    client() gives a CurlHttpClient that trusts the rig's certificate (and nothing else) and that
    fails the test, and the request, when anything tries to connect to an address other than
    127.0.0.1. A handler that must keep a request waiting calls waitUntilClosing(), which returns
    when the rig is being destroyed. SIGPIPE is held back on the servers' threads, so a client
    that hangs up never ends the test process through them.
*/
class HttpTestRig {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HttpTestRig();
    ~HttpTestRig();
    HttpTestRig(const HttpTestRig&) = delete;
    HttpTestRig& operator=(const HttpTestRig&) = delete;

    /** Serves `method` requests for exactly `path` (no query) with `handler`. */
    void on(std::string method, std::string path, Handler handler);

    std::string httpsURL(std::string_view pathAndQuery = "/") const;
    std::string httpURL(std::string_view pathAndQuery = "/") const;

    std::vector<RigRequest> requests() const;

    std::unique_ptr<CurlHttpClient> client() const;

    /** Blocks a handler until the rig closes. */
    void waitUntilClosing();

    /** The rig certificate in PEM form, for clients that must trust it. */
    static const std::string& certificatePem();

private:
    struct Server;
    void serve(const httplib::Request& request, httplib::Response& response, const char* scheme);

    mutable std::mutex mutex_;
    std::condition_variable closingChanged_;
    bool closing_ = false;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<RigRequest> log_;
    std::unique_ptr<Server> https_;
    std::unique_ptr<Server> http_;
};

} // namespace tolvane::test
