#include "fixtures/ChildProcess.h"
#include "fixtures/FeedSigner.h"
#include "fixtures/TestEnvironment.h"
#include "online/UpdateFeed.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace tolvane;
using test::FeedSigner;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/** Runs the signing tool with `arguments` and collects what it wrote. */
ToolRun signFeed(const std::vector<std::string>& arguments) {
    const auto err = test::freshFolder("run") / "err";
    test::ChildProcess child(test::binaryDir() / "bin" / "tolvane-sign-feed", arguments, {{}, err});
    ToolRun run;
    while (const auto line = child.readLine())
        run.out += *line + "\n";
    const auto status = child.wait();
    run.exitCode = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    run.err = FileIO::readAll(err).value_or("");
    return run;
}

std::string draftFile(const std::string& name, const std::string& contents) {
    return test::fileWith(contents, name).string();
}

class SignFeedTool : public testing::Test {
protected:
    FeedSigner signer;
    std::string key = [this] {
        const auto path = test::freshFolder() / "feed1.pem";
        signer.writePrivateKey(path);
        return path.string();
    }();
};

} // namespace

TEST_F(SignFeedTool, SignsTheCanonicalBytesWithTheKeyFromTheFile) {
    JsonValue draft = FeedSigner::goodFeed();
    draft["sig"] = "an old signature";
    draft["kid"] = "feed0";
    const ToolRun run = signFeed({"--key", key, "--kid", "feed1", draftFile("feed.json", draft.dump(4))});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Trusted through the public half that OpenSSL reports for the same key.
    const UpdateFeed feed = UpdateFeed::parse(run.out, signer.keys("feed1"));
    EXPECT_EQ(feed.version.description, "1.2.0");
    EXPECT_EQ(feed.build, 45);
    const JsonValue written = Json::parse(run.out);
    EXPECT_EQ(written["kid"], "feed1");
    EXPECT_EQ(run.out, Json::compact(written) + "\n");
    // Ed25519 signatures are deterministic: the same feed signed again gives the same bytes.
    EXPECT_EQ(signFeed({"--kid", "feed1", draftFile("again.json", draft.dump()), "--key", key}).out, run.out);
}

TEST_F(SignFeedTool, WritesNothingItCannotSignOrTheApplicationWouldRefuse) {
    const std::string feed = draftFile("feed.json", FeedSigner::goodFeed().dump());
    JsonValue elsewhere = FeedSigner::goodFeed();
    elsewhere["url"] = "https://mirror.example/T";
    const std::string untrusted = draftFile("untrusted.json", elsewhere.dump());
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {"no key", {"--kid", "feed1", feed}, 2, "usage:"},
        {"no kid", {"--key", key, feed}, 2, "usage:"},
        {"no feed", {"--key", key, "--kid", "feed1"}, 2, "usage:"},
        {"unknown option", {"--key", key, "--kid", "feed1", "--force", feed}, 2, "usage:"},
        {"missing key file", {"--key", key + ".gone", "--kid", "feed1", feed}, 1, "cannot read the key file"},
        {"not a key", {"--key", feed, "--kid", "feed1", feed}, 1, "holds no Ed25519 private key"},
        {"missing feed", {"--key", key, "--kid", "feed1", feed + ".gone"}, 1, "cannot read the feed"},
        {"feed not JSON", {"--key", key, "--kid", "feed1", draftFile("bad.json", "{")}, 1, "is not JSON"},
        {"feed not an object",
         {"--key", key, "--kid", "feed1", draftFile("list.json", "[]")},
         1,
         "no JSON object"},
        {"feed the application refuses",
         {"--key", key, "--kid", "feed1", untrusted},
         1,
         "would refuse this feed: untrustedHost(\"mirror.example\")"},
    };
    for (const auto& c : cases) {
        const ToolRun run = signFeed(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    }
}
