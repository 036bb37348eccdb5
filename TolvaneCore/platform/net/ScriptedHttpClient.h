#pragma once

#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"

#include <deque>
#include <exception>
#include <mutex>

namespace tolvane {

/**
    A stand-in for the network in tests and in the application's sample mode. Each send() takes
    the next step of the script, in the order the steps were added: an answer, a failure, a
    handler that builds the answer from the request, or a redirect, which the client follows as the
    real one does (HttpRedirect), so the next step answers the follow-up request. When the script
    has run out, the fallback handler answers, or send() fails with HttpError cannotConnectToHost.
    Every request is kept, each redirect hop as its own, with the bytes of its body file as they
    were when it was sent. A stop already requested, or
    an address the real client refuses, fails the send with HttpError and uses no step; an
    answer the real client could not have taken (a final address against the rules, a body over
    the request's cap) fails it as the real client would. Thread-safe; handlers run on the
    sending thread, outside the lock.
*/
class ScriptedHttpClient final : public HttpClient {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    /** A request as it was sent; `body` holds the body file's bytes when it had one. */
    struct Sent {
        HttpRequest request;
        std::string body;
    };

    ScriptedHttpClient() = default;
    ScriptedHttpClient(const ScriptedHttpClient&) = delete;
    ScriptedHttpClient& operator=(const ScriptedHttpClient&) = delete;

    /** Answers the next request with `status` and `body`, from the request's own address. */
    void answer(int status, std::string body = {});
    /** Fails the next request with `error` (an HttpError, usually). */
    void fail(std::exception_ptr error);
    void fail(const HttpError& error);
    /** Lets `handler` answer the next request; it may throw. */
    void handle(Handler handler);
    /** Answers the next request with the redirect `status` to `location`, which is then followed. */
    void redirect(int status, std::string location);
    /** Answers every request once the script has run out. */
    void setFallback(Handler handler);

    HttpResponse send(const HttpRequest& request, std::stop_token stop = {}, Progress progress = {}) override;

    std::vector<Sent> sent() const;
    /** Steps not yet used. */
    std::size_t pending() const;

private:
    /** A handler, or a redirect to follow. */
    struct Step {
        Handler handler;
        int redirectStatus = 0;
        std::string location;
    };

    /** Keeps `sent` and gives the step that answers it. */
    Step take(Sent sent);

    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    Handler fallback_;
    std::vector<Sent> sent_;
};

} // namespace tolvane
