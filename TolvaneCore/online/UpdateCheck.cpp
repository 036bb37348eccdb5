/*
 * Runs one update check from start to end. It checks the running version, then fetches the feed
 * through HttpClient. Transport errors, status codes other than 200 and answers whose final
 * address leaves the feed's host become Failed or Rejected outcomes. UpdateFeed::parse then
 * verifies and reads the body, and the result is compared with the running build and system.
 * Exceptions are caught at the two places they can arise, so every path returns a value and run()
 * itself does not throw.
 */
#include "online/UpdateCheck.h"

#include "online/UrlReference.h"
#include "platform/net/HttpError.h"
#include "support/IntegerText.h"
#include "support/TextCase.h"

#include <algorithm>

namespace tolvane {
namespace {

using Problem = UpdateFeed::Problem;

struct Address {
    std::string scheme;
    /** As written; "" when the address has none. */
    std::string host;
};

// The scheme comes back lower-cased and the host as written. Text that UrlReference cannot parse
// gives both empty, so it never passes the https check below.
Address addressOf(std::string_view url) {
    const auto parsed = UrlReference::parse(url);
    if (!parsed)
        return {};
    return {parsed->scheme ? TextCase::lowercased(*parsed->scheme) : std::string(),
            parsed->authority ? parsed->authority->host : std::string()};
}

UpdateCheck failed(std::string reason) {
    return {UpdateCheck::Failed{std::move(reason)}};
}

UpdateCheck rejected(Problem problem) {
    return {UpdateCheck::Rejected{std::move(problem)}};
}

// These kinds mean the body is no usable feed, so they are reported as a failed check. The
// remaining kinds are trust failures and become Rejected.
bool isUnreadable(Problem::Kind kind) {
    return kind == Problem::Kind::missing || kind == Problem::Kind::invalid ||
           kind == Problem::Kind::tooLarge || kind == Problem::Kind::notJSON;
}

} // namespace

UpdateCheck UpdateCheck::run(std::string_view currentVersion, std::string_view currentBuild,
                             const SystemVersion& system, const std::string& feedURL, HttpClient& session,
                             const FeedKeys::Trusted& keys) {
    const auto version = ReleaseVersion::parse(currentVersion);
    if (!version)
        return failed("this build has no version number");

    HttpRequest request;
    request.url = feedURL;
    request.headers = {{"Accept", "application/json"}};
    request.timeout = timeoutSeconds;
    request.maxResponseBytes = UpdateFeed::maxBytes;

    HttpResponse response;
    try {
        response = session.send(request);
    } catch (const HttpError& error) {
        // A body over the cap is a feed that cannot be read, and a redirect the client refused
        // (down to http) is a feed from a host we do not trust: neither is an unreachable server.
        if (error.code() == HttpError::Code::dataLengthExceedsMaximum)
            return failed("the feed could not be read");
        // The refused redirect's own address supplies the host for the Rejected problem. Without
        // an address, the error counts as an unreachable server.
        if (error.code() == HttpError::Code::secureConnectionRequired && !error.url().empty())
            return rejected(Problem::untrustedHost(addressOf(error.url()).host));
        return failed("the update server could not be reached");
    } catch (const std::exception&) {
        return failed("the update server could not be reached");
    }

    // Any status but 200 fails with its code; for example, a 304 gives "the feed answered 304".
    if (response.status != 200)
        return failed("the feed answered " + std::to_string(response.status));
    if (!response.finalURL.empty()) {
        const Address final = addressOf(response.finalURL);
        // Hosts compare case-insensitively, and addressOf has already lower-cased the scheme. An
        // empty finalURL skips this check.
        if (TextCase::lowercased(final.host) != TextCase::lowercased(addressOf(feedURL).host) ||
            final.scheme != "https")
            return rejected(Problem::untrustedHost(final.host));
    }

    UpdateFeed feed;
    try {
        feed = UpdateFeed::parse(response.body, keys);
    } catch (const Problem& problem) {
        if (isUnreadable(problem.kind()))
            return failed("the feed could not be read");
        return rejected(problem);
    } catch (const std::exception&) {
        return failed("the feed could not be read");
    }

    // A build text that is no number counts as 0, so for an equal version any feed build above 0
    // is newer.
    const std::int64_t build = IntegerText::parse(currentBuild).value_or(0);
    if (!feed.isNewer(*version, build))
        return {UpToDate{}};
    if (feed.runs(system))
        return {Available{std::move(feed)}};
    return {NeedsNewerSystem{std::move(feed)}};
}

} // namespace tolvane
