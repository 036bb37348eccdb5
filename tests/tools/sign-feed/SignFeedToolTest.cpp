/*
 * Checks the feed-signing tool two ways: in-process through FeedSigning::run, with a key the test
 * makes and trusts as "feed1", and as the built tolvane-sign-feed program, which trusts only its
 * live keys. The fixture writes a fresh private key to a PEM file when it is constructed. signFeed
 * passes that signer's public keys to FeedSigning::run as the trusted set and collects stdout,
 * stderr and the exit code into a ToolRun. One test expects a signed, compact feed that
 * UpdateFeed::parse accepts. Another expects each bad invocation to exit 2 (usage) or 1 with a
 * message and no output. The last expects the real program to refuse any key a test can make.
 */
#include "FeedSigning.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/FeedSigner.h"
#include "fixtures/TestEnvironment.h"
#include "online/UpdateFeed.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/wait.h>

using namespace tolvane;
using test::FeedSigner;

namespace {

// One run's outcome; exitCode starts at -1 so that a ToolRun never filled by signFeed cannot pass
// for success (0) or failure (1, 2).
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Returns, as a string, the path test::fileWith gives for a file named name holding contents,
// because the tool takes the feed as a path argument.
std::string draftFile(const std::string& name, const std::string& contents) {
    return test::fileWith(contents, name).string();
}

/** The signing with the test's own key trusted as "feed1", as the program does with the live keys. */
class SignFeedTool : public testing::Test {
protected:
    // The trusted keys are signer.keys("feed1"), so the test's own key stands where the
    // application's live key would; both streams are captured in memory instead of reaching the
    // console.
    ToolRun signFeed(const std::vector<std::string>& arguments) const {
        std::ostringstream out, err;
        ToolRun run;
        run.exitCode = FeedSigning::run(arguments, signer.keys("feed1"), out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    // Declared before key on purpose: members initialise in declaration order, and key's
    // initialiser calls signer.writePrivateKey.
    FeedSigner signer;
    // Runs once per fixture, so every test gets its own feed1.pem in a fresh folder holding the
    // private half of signer.
    std::string key = [this] {
        const auto path = test::freshFolder() / "feed1.pem";
        signer.writePrivateKey(path);
        return path.string();
    }();
};

} // namespace

TEST_F(SignFeedTool, SignsTheCanonicalBytesWithTheKeyFromTheFile) {
    JsonValue draft = FeedSigner::goodFeed();
    // A stale signature and key id in the draft show that the tool replaces both instead of
    // keeping what it was given.
    draft["sig"] = "an old signature";
    draft["kid"] = "feed0";
    // The draft is indented by 4 so that the compact-output check below proves the tool
    // re-serialises rather than copying the file.
    const ToolRun run = signFeed({"--key", key, "--kid", "feed1", draftFile("feed.json", draft.dump(4))});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Trusted through the public half that OpenSSL reports for the same key.
    const UpdateFeed feed = UpdateFeed::parse(run.out, signer.keys("feed1"));
    EXPECT_EQ(feed.version.description, "1.2.0");
    EXPECT_EQ(feed.build, 45);
    const JsonValue written = Json::parse(run.out);
    EXPECT_EQ(written["kid"], "feed1");
    // The written feed is exactly the compact dump plus one trailing newline.
    EXPECT_EQ(run.out, Json::compact(written) + "\n");
    // Ed25519 signatures are deterministic: the same feed signed again gives the same bytes.
    EXPECT_EQ(signFeed({"--kid", "feed1", draftFile("again.json", draft.dump()), "--key", key}).out, run.out);
}

// Every case must leave stdout empty; argument errors exit 2 with the usage text, and anything
// found wrong after parsing exits 1.
TEST_F(SignFeedTool, WritesNothingItCannotSignOrTheApplicationWouldRefuse) {
    const std::string feed = draftFile("feed.json", FeedSigner::goodFeed().dump());
    JsonValue elsewhere = FeedSigner::goodFeed();
    // A feed pointing at a host the application does not trust; the refusal is expected to name
    // "mirror.example".
    elsewhere["url"] = "https://mirror.example/T";
    const std::string untrusted = draftFile("untrusted.json", elsewhere.dump());
    // A second, independent signer whose key is not the one trusted as "feed1", for the "not the
    // key the application trusts" case.
    const FeedSigner stranger;
    const auto strangerKey = test::freshFolder() / "stranger.pem";
    stranger.writePrivateKey(strangerKey);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string says;
    } cases[] = {
        {"no key", {"--kid", "feed1", feed}, 2, "usage:"},
        {"no kid", {"--key", key, feed}, 2, "usage:"},
        {"no feed", {"--key", key, "--kid", "feed1"}, 2, "usage:"},
        {"unknown option", {"--key", key, "--kid", "feed1", "--force", feed}, 2, "usage:"},
        {"missing key file", {"--key", key + ".gone", "--kid", "feed1", feed}, 1, "cannot read the key file"},
        {"not a key", {"--key", feed, "--kid", "feed1", feed}, 1, "holds no Ed25519 private key"},
        {"a key id the application does not know",
         {"--key", key, "--kid", "feed2", feed},
         1,
         "tolvane-sign-feed: the application trusts no key named \"feed2\" (it trusts \"feed1\") and would "
         "refuse a feed signed with it\n"},
        {"a key the application does not trust",
         {"--key", strangerKey.string(), "--kid", "feed1", feed},
         1,
         "tolvane-sign-feed: " + strangerKey.string() +
             " is not the key the application trusts as \"feed1\", so it would refuse a feed signed with "
             "it\n"},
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
    // Only a substring of stderr is compared, so most cases pin the key phrase while the two
    // key-trust cases pin the full line with its prefix and newline.
    for (const auto& c : cases) {
        const ToolRun run = signFeed(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    }
}

// The program itself: nobody holds the private half of a live key, so any key a test makes is refused.
TEST(SignFeedProgram, SignsOnlyWithAKeyTheApplicationTrusts) {
    // This key is never the live "feed1" key, so the built program, which has its own trusted
    // keys, must refuse it.
    FeedSigner signer;
    const auto key = test::freshFolder() / "feed1.pem";
    signer.writePrivateKey(key);
    const std::string feed = draftFile("feed.json", FeedSigner::goodFeed().dump());
    // Both ids are refused: "feed1" because the key does not match the live one, "mine" because no
    // such key is trusted; both messages share the phrase checked below.
    for (const std::string kid : {"feed1", "mine"}) {
        const auto err = test::freshFolder("run") / "err";
        // stderr goes to the err file so it can be read after exit; stdout stays readable through
        // readLine.
        test::ChildProcess child(test::binaryDir() / "bin" / "tolvane-sign-feed",
                                 {"--key", key.string(), "--kid", kid, feed}, {{}, err});
        // nullopt means stdout ended without producing a single line.
        EXPECT_EQ(child.readLine(), std::nullopt) << kid << ": nothing is written";
        const auto status = child.wait();
        // WEXITSTATUS is only meaningful after a normal exit, hence the WIFEXITED guard before it.
        ASSERT_TRUE(status && WIFEXITED(*status)) << kid;
        EXPECT_EQ(WEXITSTATUS(*status), 1) << kid;
        const std::string said = FileIO::readAll(err).value_or("");
        EXPECT_NE(said.find("would refuse a feed signed with it"), std::string::npos) << kid << ": " << said;
    }
}
