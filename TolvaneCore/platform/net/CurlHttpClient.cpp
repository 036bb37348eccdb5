/*
 * Sends an HTTP request through the shared network library and follows redirects itself, one
 * transfer per hop. Each hop's URL is checked by HttpAddress, told whether any earlier hop used
 * https, and a total timeout becomes a single deadline that every hop shares. A stop already
 * requested throws at once; the stop token and the progress callback are passed on to each
 * transfer.
 */
#include "platform/net/CurlHttpClient.h"

#include "platform/net/HttpAddress.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpRedirect.h"
#include "platform/net/NetModule.h"

#include <chrono>
#include <optional>

namespace tolvane {
namespace {

using Code = HttpError::Code;
using SteadyClock = std::chrono::steady_clock;

} // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : options_(std::move(options)) {}

HttpResponse CurlHttpClient::send(const HttpRequest& request, std::stop_token stop, Progress progress) {
    if (stop.stop_requested())
        throw HttpError(Code::cancelled, "the request was cancelled");
    std::optional<SteadyClock::time_point> deadline;
    if (request.timeoutKind == HttpRequest::Timeout::total)
        deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                            std::chrono::duration<double>(request.timeout));

    const NetLibrary& curl = NetModule::library();
    HttpRequest hop = request;
    bool cameFromHttps = false;
    // With maxRedirects 2, the first two redirects are followed and the third throws; a redirect
    // status with no Location is returned as the response.
    for (int redirects = 0;; ++redirects) {
        const HttpAddress address = HttpAddress::checked(hop.url, cameFromHttps);
        // Stays true once any hop has used https, so every later hop's check knows it.
        cameFromHttps = cameFromHttps || address.scheme == "https";
        auto answer = curl.transfer(hop, address, options_, progress, deadline, stop);
        if (!HttpRedirect::isRedirect(answer.status) || answer.location.empty())
            return HttpResponse{static_cast<int>(answer.status), std::move(answer.body),
                                std::move(answer.effectiveURL)};
        if (redirects == HttpRedirect::maxRedirects)
            throw HttpError(Code::httpTooManyRedirects, "the server redirected too many times");
        hop = HttpRedirect::next(hop, answer.status, answer.location);
    }
}

} // namespace tolvane
