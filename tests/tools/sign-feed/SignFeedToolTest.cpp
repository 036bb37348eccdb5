#include "fixtures/FeedSigner.h"
#include "fixtures/TestEnvironment.h"
#include "online/UpdateFeed.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

using namespace tolvane;
using test::FeedSigner;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/** Runs the signing tool with `arguments` and collects what it wrote. */
ToolRun signFeed(std::vector<std::string> arguments) {
    const std::string program = (test::binaryDir() / "bin" / "tolvane-sign-feed").string();
    const auto folder = test::freshFolder("run");
    const std::string out = (folder / "out").string();
    const std::string err = (folder / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ToolRun run;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = FileIO::readAll(out).value_or("");
    run.err = FileIO::readAll(err).value_or("");
    return run;
}

std::string fileWith(const std::string& name, const std::string& contents) {
    const auto path = test::freshFolder() / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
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
    const ToolRun run = signFeed({"--key", key, "--kid", "feed1", fileWith("feed.json", draft.dump(4))});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Trusted through the public half that OpenSSL reports for the same key.
    const UpdateFeed feed = UpdateFeed::parse(run.out, signer.keys("feed1"));
    EXPECT_EQ(feed.version.description, "1.2.0");
    EXPECT_EQ(feed.build, 45);
    const JsonValue written = Json::parse(run.out);
    EXPECT_EQ(written["kid"], "feed1");
    EXPECT_EQ(run.out, Json::compact(written) + "\n");
    // Ed25519 signatures are deterministic: the same feed signed again gives the same bytes.
    EXPECT_EQ(signFeed({"--kid", "feed1", fileWith("again.json", draft.dump()), "--key", key}).out, run.out);
}

TEST_F(SignFeedTool, WritesNothingItCannotSignOrTheApplicationWouldRefuse) {
    const std::string feed = fileWith("feed.json", FeedSigner::goodFeed().dump());
    JsonValue elsewhere = FeedSigner::goodFeed();
    elsewhere["url"] = "https://mirror.example/T";
    const std::string untrusted = fileWith("untrusted.json", elsewhere.dump());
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
        {"feed not JSON", {"--key", key, "--kid", "feed1", fileWith("bad.json", "{")}, 1, "is not JSON"},
        {"feed not an object",
         {"--key", key, "--kid", "feed1", fileWith("list.json", "[]")},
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
