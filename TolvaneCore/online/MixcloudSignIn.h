#pragma once

#include "online/LibraryError.h"
#include "online/Mixcloud.h"
#include "platform/keychain/Keychain.h"
#include "platform/net/HttpClient.h"
#include "support/Executor.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tolvane {

/**
    One Mixcloud sign-in, the connect flow: it opens the loopback callback, sends the user's
    browser to the authorization page, waits up to 300 s for the code, trades it for an access
    token, asks Mixcloud who signed in and stores the account in the keychain (replacing any
    other). Two modes: with the application's own client credentials (Mixcloud::App) it talks to
    Mixcloud directly and the redirect must bring back a fresh random `state`; without them the
    product server holds the credentials and does the exchange, and its contract carries no
    `state`, so none is checked.

    Threads: construct, call authorizeMixcloud() and destroy on the executor's thread; the
    completion runs there. The network requests and the keychain store run on a thread of the
    sign-in's own and never block the executor. Destroying the object ends a sign-in under way
    (the listener closes, a request in flight is cancelled) without calling its completion.
    `session` and `keychain` must outlive the object. Non-copyable; one sign-in per object.

    Failures reach the completion as: LibraryError (refused, timed out, no token, no user name,
    the keychain did not keep the account), NoBrowser (no browser took the page: the sign-in ends
    at once rather than wait for a code that cannot come), MixcloudExchange::Failure (the product
    server refused), HttpError (a request failed), or std::system_error (the listener could not be
    opened). After any failure the listener is closed and nothing new is stored.
*/
class MixcloudSignIn {
public:
    /**
        Shows `url` in the user's browser and says whether a browser took it: false, or an
        exception whose what() says why, when none did. Runs on the executor, which it may hold
        for the few seconds the desktop takes to answer.
    */
    using OpenBrowser = std::function<bool(const std::string& url)>;

    /** No browser took the sign-in page `url()`; what() says why, for the trace. */
    class NoBrowser : public LibraryError {
    public:
        /** `reason` may be empty when the opener gave none. */
        NoBrowser(std::string url, const std::string& reason);
        const std::string& url() const { return url_; }

    private:
        std::string url_;
    };

    /** The connected account, or the error that ended the sign-in. */
    struct Outcome {
        std::optional<Mixcloud::Account> account;
        std::exception_ptr error;
    };
    using Completion = std::function<void(const Outcome&)>;

    static constexpr double codeTimeoutSeconds = 300;

    MixcloudSignIn(Executor& executor, HttpClient& session, Keychain& keychain, OpenBrowser openBrowser,
                   Mixcloud::Endpoints endpoints = {});
    ~MixcloudSignIn();
    MixcloudSignIn(const MixcloudSignIn&) = delete;
    MixcloudSignIn& operator=(const MixcloudSignIn&) = delete;

    /**
        Runs the sign-in, directly with `app`, or through the product server without it, and
        calls `completion` once with its outcome.
    */
    void authorizeMixcloud(std::optional<Mixcloud::App> app, Completion completion);

    /**
        The whole sign-in for a caller on a worker thread, such as the model's background runner:
        it runs on an executor thread of its own (where `openBrowser` is called too) and this call
        blocks until it ends. Gives the account, or throws what the completion would carry.
    */
    static Mixcloud::Account authorizeAndWait(HttpClient& session, Keychain& keychain,
                                              OpenBrowser openBrowser, std::optional<Mixcloud::App> app,
                                              Mixcloud::Endpoints endpoints = {});

    /**
        The access token of the answer of Mixcloud's token endpoint: the member "access_token" of
        a JSON object (and nothing else when the body is an object), or else the first
        "access_token" of a form-encoded body trimmed of blanks and line breaks.
    */
    static std::optional<std::string> accessTokenFromAnswer(std::string_view body);

private:
    struct Run;

    void finish(Outcome outcome);

    Executor& executor_;
    HttpClient& session_;
    Keychain& keychain_;
    OpenBrowser openBrowser_;
    Mixcloud::Endpoints endpoints_;
    std::shared_ptr<Run> run_;
    /** Declared last: ended (and joined) first, before the state its result would reach. */
    std::jthread worker_;
};

} // namespace tolvane
