/*
 * Answers requests from a script kept in a queue under mutex_. answer, fail, handle and redirect
 * append steps, and setFallback covers an empty queue. send() records each hop through take() and
 * follows redirect steps through HttpRedirect and the address rules. Other steps run their handler
 * outside the lock.
 */
#include "platform/net/ScriptedHttpClient.h"

#include "platform/net/HttpAddress.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpRedirect.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tolvane {
namespace {

// Reads the body file whole at send time, so Sent keeps its bytes as they were then; any open
// failure is reported as no_such_file_or_directory.
std::string bodyOf(const HttpRequest& request) {
    if (!request.bodyFile)
        return request.body;
    std::ifstream file(*request.bodyFile, std::ios::binary);
    if (!file)
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "cannot open " + request.bodyFile->filename().string());
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

void ScriptedHttpClient::answer(int status, std::string body) {
    handle([status, body = std::move(body)](const HttpRequest& request) {
        // finalURL equals the request's URL, so send() runs no final-address check for it.
        return HttpResponse{status, body, request.url};
    });
}

void ScriptedHttpClient::fail(std::exception_ptr error) {
    // The step is used once, so the stored exception is rethrown once.
    handle([error](const HttpRequest&) -> HttpResponse { std::rethrow_exception(error); });
}

void ScriptedHttpClient::fail(const HttpError& error) {
    fail(std::make_exception_ptr(error));
}

void ScriptedHttpClient::handle(Handler handler) {
    std::lock_guard lock(mutex_);
    steps_.push_back(Step{std::move(handler), 0, {}});
}

void ScriptedHttpClient::redirect(int status, std::string location) {
    std::lock_guard lock(mutex_);
    steps_.push_back(Step{nullptr, status, std::move(location)});
}

void ScriptedHttpClient::setFallback(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

HttpResponse ScriptedHttpClient::send(const HttpRequest& request, std::stop_token stop, Progress progress) {
    if (stop.stop_requested())
        throw HttpError(HttpError::Code::cancelled, "the request was cancelled");
    HttpRequest hop = request;
    // checked() throws for an address the rules refuse, before any step is used.
    bool cameFromHttps = HttpAddress::checked(hop.url, false).scheme == "https";
    for (int redirects = 0;; ++redirects) {
        // Every hop is recorded, redirected ones included.
        Sent sent{hop, bodyOf(hop)};
        const auto total = static_cast<std::int64_t>(sent.body.size());
        const Step step = take(std::move(sent));
        // Reached when the script is empty and no fallback is set.
        if (!step.handler && step.redirectStatus == 0)
            throw HttpError(HttpError::Code::cannotConnectToHost, "no scripted answer is left");
        // Reports the whole body as sent in one call, and only when there is a body.
        if (progress && total >= 1)
            progress(total, total);
        if (step.redirectStatus != 0) {
            // With maxRedirects N, N redirects are followed and the next redirect step throws.
            if (redirects == HttpRedirect::maxRedirects)
                throw HttpError(HttpError::Code::httpTooManyRedirects,
                                "the server redirected too many times");
            hop = HttpRedirect::next(hop, step.redirectStatus, step.location);
            // Once any hop was https, cameFromHttps stays true.
            cameFromHttps = HttpAddress::checked(hop.url, cameFromHttps).scheme == "https" || cameFromHttps;
            continue;
        }
        HttpResponse response = step.handler(hop);
        // Only a final address the handler changed is checked.
        if (!response.finalURL.empty() && response.finalURL != hop.url)
            HttpAddress::checked(response.finalURL, cameFromHttps);
        if (response.body.size() > hop.maxResponseBytes)
            throw HttpError(HttpError::Code::dataLengthExceedsMaximum, "the answer is larger than allowed");
        return response;
    }
}

// The request is recorded before a step is chosen, so one that nothing answers is still in sent_.
ScriptedHttpClient::Step ScriptedHttpClient::take(Sent sent) {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(sent));
    if (steps_.empty())
        return Step{fallback_, 0, {}};
    Step step = std::move(steps_.front());
    steps_.pop_front();
    return step;
}

std::vector<ScriptedHttpClient::Sent> ScriptedHttpClient::sent() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers never share the live vector.
    return sent_;
}

std::size_t ScriptedHttpClient::pending() const {
    std::lock_guard lock(mutex_);
    return steps_.size();
}

} // namespace tolvane
