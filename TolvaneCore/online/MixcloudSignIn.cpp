/*
 * Runs one Mixcloud sign-in as a chain of callbacks. authorizeMixcloud starts the loopback
 * listener and opens the browser on the executor's thread. The listener's code callback then
 * starts a jthread that trades the code for a token, asks the API for the user name, stores the
 * account and posts its outcome back to the executor. Every path ends in finish(), which stops the
 * listener and posts the completion. The object alone holds the Run strongly while the callbacks
 * hold weak pointers, so after destruction a late code or outcome does nothing.
 */
#include "online/MixcloudSignIn.h"

#include "online/LibraryError.h"
#include "online/LoopbackCallback.h"
#include "online/UrlReference.h"
#include "platform/keychain/KeychainError.h"
#include "support/Json.h"
#include "support/LoopExecutor.h"
#include "support/PercentEncoding.h"
#include "support/Utf8.h"
#include "support/Uuid.h"

#include <future>
#include <stdexcept>

namespace tolvane {
namespace {

using Account = Mixcloud::Account;

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // Example: "  access_token=abc\r\n" gives "access_token=abc"; an all-blank text gives an empty
    // view.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/** The browser's first address: the product server's page, or Mixcloud's own with the state. */
std::string browserAddress(const std::optional<Mixcloud::App>& app, const std::optional<std::string>& state,
                           const std::string& redirect, const Mixcloud::Endpoints& endpoints) {
    // The state is dereferenced only on the path with an app, where authorizeMixcloud always makes
    // a random one.
    if (!app)
        return MixcloudExchange::authorizeURL(endpoints.server, redirect);
    return endpoints.web + "/oauth/authorize?" +
           PercentEncoding::query(
               {{"client_id", app->clientID}, {"redirect_uri", redirect}, {"state", *state}});
}

/** Mixcloud's token endpoint, asked directly with the application's own credentials. */
std::string directToken(const Mixcloud::App& app, const std::string& code, const std::string& redirect,
                        const Mixcloud::Endpoints& endpoints, HttpClient& session,
                        const std::stop_token& stop) {
    HttpRequest request;
    // The client secret and the code both travel in the query of this request.
    request.url = endpoints.web + "/oauth/access_token?" +
                  PercentEncoding::query({{"client_id", app.clientID},
                                          {"redirect_uri", redirect},
                                          {"client_secret", app.clientSecret},
                                          {"code", code}});
    // The answer's status is never looked at: any body without an access token ends in
    // LibraryError.
    const auto token = MixcloudSignIn::accessTokenFromAnswer(session.send(request, stop).body);
    if (!token)
        throw LibraryError("Mixcloud sent no access token");
    return *token;
}

/** Everything after the code, off the executor: the token, the user name, the stored account. */
Account connect(const std::optional<Mixcloud::App>& app, const std::string& code, const std::string& redirect,
                const Mixcloud::Endpoints& endpoints, HttpClient& session, Keychain& keychain,
                const std::stop_token& stop) {
    const std::string token = app ? directToken(*app, code, redirect, endpoints, session, stop)
                                  : MixcloudExchange::token(code, redirect, endpoints.server, session, stop);

    HttpRequest me;
    // Percent-encoding every character other than letters and digits keeps a token with "&" or "="
    // from splitting the query.
    me.url = endpoints.api + "/me/?access_token=" + PercentEncoding::encodeKeepingLettersAndDigits(token);
    // A body that is not a JSON object, and one with no text "username", both end in the same
    // error.
    const auto answer = Json::parseObject(session.send(me, stop).body);
    const auto username = answer ? Json::textMember(*answer, "username") : std::nullopt;
    if (!username)
        throw LibraryError("Mixcloud did not say which account connected");

    try {
        // The account is stored only once both the token and the user name are in hand, so any
        // earlier failure leaves the keychain as it was.
        keychainStore(keychain, Mixcloud::accountService, *username, token);
    } catch (const KeychainError& error) {
        // A sign-in whose account the keychain did not keep would be gone at the next start.
        throw LibraryError(error.what());
    }
    return Account{token, *username};
}

} // namespace

// An empty reason gives just "the web browser could not be opened"; "no handler" gives "the web
// browser could not be opened: no handler".
MixcloudSignIn::NoBrowser::NoBrowser(std::string url, const std::string& reason)
    : LibraryError("the web browser could not be opened" + (reason.empty() ? "" : ": " + reason)),
      url_(std::move(url)) {}

// The state of the running sign-in. It is shared so that callbacks posted to the executor can
// test, through a weak pointer, whether the sign-in still exists.
struct MixcloudSignIn::Run {
    Completion completion;
    std::unique_ptr<LoopbackCallback> callback;
};

MixcloudSignIn::MixcloudSignIn(Executor& executor, HttpClient& session, Keychain& keychain,
                               OpenBrowser openBrowser, Mixcloud::Endpoints endpoints)
    : executor_(executor), session_(session), keychain_(keychain), openBrowser_(std::move(openBrowser)),
      endpoints_(std::move(endpoints)) {}

MixcloudSignIn::~MixcloudSignIn() {
    // The stop reaches connect's requests through their stop token; join waits for the worker
    // before run_ is released. After the reset, callbacks still queued on the executor find the
    // weak pointer expired and call nothing.
    worker_.request_stop();
    if (worker_.joinable())
        worker_.join();
    run_.reset();
}

void MixcloudSignIn::authorizeMixcloud(std::optional<Mixcloud::App> app, Completion completion) {
    // run_ is never cleared, so a second call throws even after the first sign-in has finished.
    if (run_)
        throw std::logic_error("a MixcloudSignIn runs one sign-in");
    // run_ must exist before any failure below, because finish() reads run_->callback.
    run_ = std::make_shared<Run>();
    run_->completion = std::move(completion);

    std::string redirect;
    std::string address;
    try {
        // A state is made only in the direct mode; the product server's contract carries none.
        const std::optional<std::string> state = app ? std::optional(Uuid::random()) : std::nullopt;
        run_->callback = std::make_unique<LoopbackCallback>(executor_, state);
        redirect = MixcloudExchange::redirectAddress(run_->callback->start());
        address = browserAddress(app, state, redirect, endpoints_);
    } catch (...) {
        // Failures to open the listener or build the address reach the completion through finish()
        // rather than being thrown to the caller.
        finish({std::nullopt, std::current_exception()});
        return;
    }
    bool opened = false;
    std::string why;
    try {
        opened = openBrowser_(address);
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        // A browser that failed to start is a browser that did not open.
    }
    if (!opened) {
        // No code can come back: waiting would only hold Connect for the whole time-out.
        finish({std::nullopt, std::make_exception_ptr(NoBrowser(address, why))});
        return;
    }

    std::weak_ptr<Run> weak = run_;
    run_->callback->code(codeTimeoutSeconds, [this, weak, app = std::move(app),
                                              redirect](const LoopbackCallback::Outcome& code) {
        // An expired pointer means the object is gone, so `this` is not touched.
        if (!weak.lock())
            return;
        if (code.error) {
            finish({std::nullopt, code.error});
            return;
        }
        worker_ = std::jthread(
            [this, weak, app, redirect, code = *code.code, endpoints = endpoints_](std::stop_token stop) {
                Outcome outcome;
                try {
                    outcome.account = connect(app, code, redirect, endpoints, session_, keychain_, stop);
                } catch (...) {
                    outcome.error = std::current_exception();
                }
                // The outcome goes back to the executor's thread, and finish() runs there only if
                // the sign-in still exists.
                executor_.post([this, weak, outcome = std::move(outcome)] {
                    if (weak.lock())
                        finish(outcome);
                });
            });
    });
}

void MixcloudSignIn::finish(Outcome outcome) {
    // The listener closes before the caller hears the outcome, on every path.
    if (run_->callback)
        run_->callback->stop();
    // The completion is posted rather than called, so it runs after the current callback returns.
    // Exchanging it for nullptr makes it run at most once, even if finish() is reached twice.
    executor_.post([weak = std::weak_ptr<Run>(run_), outcome = std::move(outcome)] {
        if (auto run = weak.lock(); run && run->completion)
            std::exchange(run->completion, nullptr)(outcome);
    });
}

Mixcloud::Account MixcloudSignIn::authorizeAndWait(HttpClient& session, Keychain& keychain,
                                                   OpenBrowser openBrowser, std::optional<Mixcloud::App> app,
                                                   Mixcloud::Endpoints endpoints) {
    LoopExecutor executor;
    std::promise<Outcome> ended;
    std::unique_ptr<MixcloudSignIn> signIn;
    // The sign-in is built and started on the executor's thread, as the class requires. A throw
    // from either step fulfils the promise with that exception, so get() below never waits
    // forever.
    executor.post([&] {
        try {
            signIn = std::make_unique<MixcloudSignIn>(executor, session, keychain, std::move(openBrowser),
                                                      std::move(endpoints));
            signIn->authorizeMixcloud(std::move(app),
                                      [&](const Outcome& outcome) { ended.set_value(outcome); });
        } catch (...) {
            ended.set_value({std::nullopt, std::current_exception()});
        }
    });
    const Outcome outcome = ended.get_future().get();
    // The sign-in belongs to the executor's thread: it ends there.
    std::promise<void> released;
    // Destroying the sign-in on its own thread, and waiting for it, ends any worker before the
    // executor and the references it uses go away.
    executor.post([&] {
        signIn.reset();
        released.set_value();
    });
    released.get_future().wait();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // With no error, the completion always carries an account.
    return *outcome.account;
}

std::optional<std::string> MixcloudSignIn::accessTokenFromAnswer(std::string_view body) {
    // A body that is a JSON object is answered from it alone, even when it lacks the member.
    if (const auto object = Json::parseObject(body))
        return Json::textMember(*object, "access_token");
    // A form body such as "access_token=abc&scope=x" becomes "?access_token=abc&scope=x" and is
    // read as a query.
    const auto form = UrlReference::parse("?" + std::string(trimmed(Utf8::repaired(body))));
    if (!form || !form->queryItems || form->queryItems->empty())
        return std::nullopt;
    // With duplicate items, the first "access_token" wins.
    const auto* item = form->firstItem("access_token");
    if (!item)
        return std::nullopt;
    return item->value;
}

} // namespace tolvane
