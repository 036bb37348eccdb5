/*
 * Tests UpdateCheck::run from request to outcome. Signed feeds come either from a local HTTPS rig
 * or from scripted replies, and each result is compared with an expected UpdateCheck value. The
 * fixture shares one rig, one client session built from it and one FeedSigner. That signer both
 * signs the served feeds and supplies the trusted keys passed to run, so a served body verifies
 * unless a case signs it with another signer or key id. Table-driven tests call serve before every
 * check. ScriptedHttpClient is used where a test inspects the sent request or needs a final URL or
 * failure that the rig cannot produce.
 */
#include "online/UpdateCheck.h"

#include "fixtures/FeedSigner.h"
#include "fixtures/HttpTestRig.h"
#include "platform/net/HttpError.h"
#include "platform/net/ScriptedHttpClient.h"

#include <gtest/gtest.h>

using namespace tolvane;
using test::FeedSigner;
using Problem = UpdateFeed::Problem;

namespace {

// Takes the feed by value and sets one member on that copy, so each case can start from the same
// good feed.
JsonValue with(JsonValue feed, const char* key, JsonValue value) {
    feed[key] = std::move(value);
    return feed;
}

// Expected outcome for a check that ended with the given user-facing failure reason.
UpdateCheck failed(const char* reason) {
    return {UpdateCheck::Failed{reason}};
}

// Expected outcome that carries the parse Problem. In the cases below it is used for signature,
// key and host problems, while unreadable feeds come back through failed instead.
UpdateCheck rejected(Problem problem) {
    return {UpdateCheck::Rejected{std::move(problem)}};
}

// The running system passed to every check. It sits above the good feed's 5.10 minimum and below
// the 7.0 minimum used in the first test.
const SystemVersion kernel{6, 1, 0};

class UpdateCheckTest : public testing::Test {
protected:
    test::HttpTestRig rig;
    // Members initialise in declaration order, so rig already exists when its client is created
    // here.
    std::unique_ptr<CurlHttpClient> session = rig.client();
    FeedSigner signer;

    /** Serves `body` with `status` as the feed. */
    void serve(std::string body, int status = 200) {
        // The handler captures body and status by value because it is called after serve has
        // returned.
        rig.on("GET", "/updates.json", [body, status](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "application/json");
        });
    }

    // Checks the rig's HTTPS feed with the shared session and the signer's own keys. The defaults
    // describe running version 1.1, build 40.
    UpdateCheck check(const char* version = "1.1", const char* build = "40") {
        return UpdateCheck::run(version, build, kernel, rig.httpsURL("/updates.json"), *session,
                                signer.keys());
    }

    // Builds the feed an Available or NeedsNewerSystem outcome should carry: the same members,
    // signed and then parsed as run would parse them.
    UpdateFeed feedOf(const JsonValue& feed) { return UpdateFeed::parse(signer.sign(feed), signer.keys()); }
};

} // namespace

TEST_F(UpdateCheckTest, ComparesAWellSignedFeedWithTheRunningBuild) {
    const JsonValue good = FeedSigner::goodFeed(); // 1.2.0 build 45, from kernel 5.10
    const JsonValue needsKernel7 = with(good, "minimumSystemVersion", "7.0");
    // Worked case: running "v1.2" build "44" against feed 1.2.0 build 45 compares equal on
    // version, so the higher feed build makes it Available. Build "local" reads as 0, which is
    // below 45.
    const struct {
        const char* name;
        JsonValue feed;
        const char* version;
        const char* build;
        UpdateCheck outcome;
    } cases[] = {
        {"newer version", good, "1.1", "99", {UpdateCheck::Available{feedOf(good)}}},
        {"same version, higher build", good, "v1.2", "44", {UpdateCheck::Available{feedOf(good)}}},
        {"same version and build", good, "1.2.0", "45", {UpdateCheck::UpToDate{}}},
        {"running a later version", good, "1.3-beta", "1", {UpdateCheck::UpToDate{}}},
        {"a build text that is no number counts as 0",
         good,
         "1.2",
         "local",
         {UpdateCheck::Available{feedOf(good)}}},
        {"newer but for a later kernel",
         needsKernel7,
         "1.1",
         "1",
         {UpdateCheck::NeedsNewerSystem{feedOf(needsKernel7)}}},
        {"not newer, for a later kernel", needsKernel7, "1.2", "45", {UpdateCheck::UpToDate{}}},
    };
    // Serves each case's feed before checking, so every case runs against its own document.
    for (const auto& c : cases) {
        serve(signer.sign(c.feed));
        EXPECT_EQ(check(c.version, c.build), c.outcome) << c.name;
    }
}

TEST_F(UpdateCheckTest, AsksForJsonOverHttpsAndSkipsTheRequestWithoutAVersion) {
    ScriptedHttpClient scripted;
    scripted.answer(200, signer.sign(FeedSigner::goodFeed()));
    // The scripted client records the request instead of sending it, so its exact method, URL,
    // headers and limits can be compared.
    const auto outcome =
        UpdateCheck::run("1.0", "1", kernel, "https://tolvane.app/updates.json", scripted, signer.keys());
    EXPECT_TRUE(std::holds_alternative<UpdateCheck::Available>(outcome.outcome));
    const auto sent = scripted.sent();
    ASSERT_EQ(sent.size(), 1u);
    const HttpRequest& request = sent[0].request;
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, "https://tolvane.app/updates.json");
    EXPECT_EQ(request.headers, (decltype(request.headers){{"Accept", "application/json"}}));
    EXPECT_EQ(request.timeout, 15);
    // The response cap equals the feed's own size limit.
    EXPECT_EQ(request.maxResponseBytes, UpdateFeed::maxBytes);

    // Version texts that do not parse fail before any request is made, so the rig must see none.
    for (const char* noVersion : {"", "?", "1.2 (45)"})
        EXPECT_EQ(check(noVersion), failed("this build has no version number")) << noVersion;
    EXPECT_TRUE(rig.requests().empty());
}

TEST_F(UpdateCheckTest, FeedProblemsAreRejectionsOrUnreadableFeeds) {
    const JsonValue good = FeedSigner::goodFeed();
    const std::string signedGood = signer.sign(good);
    FeedSigner stranger;
    const struct {
        const char* name;
        std::string body;
        UpdateCheck outcome;
    } cases[] = {
        {"bad signature", stranger.sign(good), rejected(Problem::badSignature())},
        {"unknown kid", signer.sign(good, "feed9"), rejected(Problem::unknownKey("feed9"))},
        {"unsigned", Json::compact(good), rejected(Problem::unsigned_())},
        {"download on another host", signer.sign(with(good, "url", "https://mirror.example/T.AppImage")),
         rejected(Problem::untrustedHost("mirror.example"))},
        {"download over http", signer.sign(with(good, "url", "http://downloads.tolvane.app/T.AppImage")),
         failed("the feed could not be read")},
        {"malformed field", signer.sign(with(good, "build", "forty")), failed("the feed could not be read")},
        {"not JSON", "<html>maintenance</html>", failed("the feed could not be read")},
        {"over the size limit", std::string(UpdateFeed::maxBytes + 1, ' ') + signedGood,
         failed("the feed could not be read")},
    };
    // An http download URL, a malformed field, a non-JSON body and an oversized body all collapse
    // into one generic failure. Signature, key and host problems keep their specific Problem.
    for (const auto& c : cases) {
        serve(c.body);
        EXPECT_EQ(check(), c.outcome) << c.name;
    }
}

TEST_F(UpdateCheckTest, AnswersOtherThan200AndUnreachableServersFail) {
    serve(signer.sign(FeedSigner::goodFeed()), 404);
    EXPECT_EQ(check(), failed("the feed answered 404"));
    serve("", 503);
    EXPECT_EQ(check(), failed("the feed answered 503"));

    // Port 1 on loopback serves here as a closed port. A refused connection must become a failure
    // outcome rather than an exception.
    const std::string closed = "https://127.0.0.1:1/updates.json";
    EXPECT_EQ(UpdateCheck::run("1.0", "1", kernel, closed, *session, signer.keys()),
              failed("the update server could not be reached"));

    ScriptedHttpClient scripted;
    // Two failures are queued, one HttpError and one plain system_error. The loop below runs twice
    // to use both, and both map to the same unreachable failure.
    scripted.fail(HttpError(HttpError::Code::timedOut, "slow"));
    scripted.fail(std::make_exception_ptr(std::system_error(EIO, std::generic_category())));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            UpdateCheck::run("1.0", "1", kernel, "https://tolvane.app/updates.json", scripted, signer.keys()),
            failed("the update server could not be reached"));
}

TEST_F(UpdateCheckTest, AFeedFromAnotherHostOrOverHttpIsRejectedEvenWhenWellSigned) {
    const std::string signedGood = signer.sign(FeedSigner::goodFeed());
    rig.on("GET", "/plain.json", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(signedGood, "application/json");
    });
    rig.on("GET", "/updates.json", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(rig.httpURL("/plain.json"));
    });
    EXPECT_EQ(check(), rejected(Problem::untrustedHost("127.0.0.1")));

    EXPECT_EQ(UpdateCheck::run("1.0", "1", kernel, rig.httpURL("/plain.json"), *session, signer.keys()),
              rejected(Problem::untrustedHost("127.0.0.1")));

    ScriptedHttpClient scripted;
    // Each handle queues one reply. Its third member is the URL the response reports, and the host
    // checked is taken from it.
    scripted.handle([&](const HttpRequest&) {
        return HttpResponse{200, signedGood, "https://Mirror.example/u.json"};
    });
    scripted.handle([&](const HttpRequest&) {
        return HttpResponse{200, signedGood, "https://TOLVANE.app/u.json"};
    });
    const auto run = [&] {
        return UpdateCheck::run("1.0", "1", kernel, "https://tolvane.app/updates.json", scripted,
                                signer.keys());
    };
    // The rejection keeps the host as written ("Mirror.example"). The next call shows the trusted
    // host matches regardless of case.
    EXPECT_EQ(run(), rejected(Problem::untrustedHost("Mirror.example")));
    EXPECT_TRUE(std::holds_alternative<UpdateCheck::Available>(run().outcome));
}
