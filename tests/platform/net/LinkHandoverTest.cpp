#include "platform/net/LinkHandover.h"

#include "platform/net/LoopbackServer.h"

#include "fixtures/LoopbackPeer.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::test;
using Delivery = LinkHandover::Delivery;

namespace {

/** The links a listener was given, kept across its thread and the test's. */
class Received {
public:
    LinkHandover::OnLink collector() {
        return [this](std::string link) {
            std::lock_guard lock(mutex_);
            links_.push_back(std::move(link));
        };
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex_);
        return links_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> links_;
};

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

} // namespace

TEST(LinkHandover, TheRunningApplicationTakesALinkFromASecondStartOnAPrivateSocket) {
    Received received;
    LinkHandover listener(received.collector());
    EXPECT_EQ(LinkHandover::socketPath(),
              std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "Tolvane" / "links.socket");
    EXPECT_EQ(modeOf(LinkHandover::folder()), 0700u);
    EXPECT_EQ(modeOf(LinkHandover::socketPath()), 0600u);

    EXPECT_EQ(LinkHandover::send("tolvane://record"), Delivery::taken);
    EXPECT_EQ(LinkHandover::send("tolvane:toggle?from=deck"), Delivery::taken);
    // The link is taken before send() returns: the answer comes once the link is handed on.
    EXPECT_EQ(received.all(), (std::vector<std::string>{"tolvane://record", "tolvane:toggle?from=deck"}));
}

TEST(LinkHandover, OnlyAWholeLinkOfBoundedLengthIsTaken) {
    Received received;
    LinkHandover listener(received.collector());
    const std::string longest(LinkHandover::maxLinkBytes, 'l');
    EXPECT_EQ(LinkHandover::send(longest), Delivery::taken);
    EXPECT_EQ(LinkHandover::send(longest + "l"), Delivery::unsendable) << "refused before it is sent";
    EXPECT_EQ(LinkHandover::send(""), Delivery::unsendable);

    // Peers that do not keep to send(): too much, nothing, or a link that never ends.
    LoopbackPeer flood(LinkHandover::socketPath());
    flood.send(longest + "l");
    EXPECT_EQ(flood.reply(), "") << "cut off at the limit and closed without an answer";
    LoopbackPeer empty(LinkHandover::socketPath());
    empty.finishSending();
    EXPECT_EQ(empty.reply(), "");
    LoopbackPeer unfinished(LinkHandover::socketPath());
    unfinished.send("tolvane://stop");
    EXPECT_EQ(unfinished.reply(), "") << "dropped at the connection's deadline";

    EXPECT_EQ(received.all(), std::vector<std::string>{longest});
}

TEST(LinkHandover, WithoutAListenerTheLinkIsNotTaken) {
    EXPECT_EQ(LinkHandover::send("tolvane://record"), Delivery::absent) << "nothing listens yet";
    {
        Received received;
        LinkHandover listener(received.collector());
    }
    EXPECT_FALSE(std::filesystem::exists(LinkHandover::socketPath())) << "removed by the listener's end";
    EXPECT_EQ(LinkHandover::send("tolvane://record"), Delivery::absent);

    ScopedVariable relative("XDG_RUNTIME_DIR", "run/user");
    EXPECT_TRUE(LinkHandover::folder().empty());
    EXPECT_EQ(LinkHandover::send("tolvane://record"), Delivery::absent);
    EXPECT_THROW(LinkHandover([](std::string) {}), std::system_error);
}

TEST(LinkHandover, OneListenerPerUserReplacesWhatACrashedRunLeftBehind) {
    Received received;
    {
        LinkHandover first(received.collector());
        EXPECT_THROW(LinkHandover([](std::string) {}), LinkHandover::Busy);
        EXPECT_EQ(LinkHandover::send("tolvane://deck"), Delivery::taken) << "the first one still listens";
    }
    // A socket file of a run that ended without removing it.
    FileIO::writeAtomically(LinkHandover::socketPath(), "");
    LinkHandover second(received.collector());
    EXPECT_EQ(LinkHandover::send("tolvane://takes"), Delivery::taken);
    EXPECT_EQ(received.all(), (std::vector<std::string>{"tolvane://deck", "tolvane://takes"}));
}

TEST(LinkHandover, TheFolderMustBeTheUsersOwnAndIsMadePrivate) {
    std::filesystem::create_directories(LinkHandover::folder());
    std::filesystem::permissions(LinkHandover::folder(), std::filesystem::perms::all);
    {
        LinkHandover listener([](std::string) {});
        EXPECT_EQ(modeOf(LinkHandover::folder()), 0700u);
    }

    const auto elsewhere = freshFolder("elsewhere");
    std::filesystem::remove(LinkHandover::folder() / "links.lock");
    std::filesystem::remove(LinkHandover::folder());
    std::filesystem::create_directory_symlink(elsewhere, LinkHandover::folder());
    EXPECT_THROW(LinkHandover([](std::string) {}), std::system_error) << "a link is no folder of the user";
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "links.socket"));
}

TEST(LinkHandover, NothingIsSentToAListenerThatIsNotOnlyTheUsers) {
    // A listener someone else could have put into a folder that others may write into.
    Received planted;
    std::filesystem::create_directories(LinkHandover::folder());
    std::filesystem::permissions(LinkHandover::folder(), std::filesystem::perms::all);
    {
        LoopbackServer listener("planted", LinkHandover::socketPath(), {},
                                [&planted](std::string_view received, bool ended) {
                                    if (!ended)
                                        return std::optional<LoopbackServer::Reply>();
                                    planted.collector()(std::string(received));
                                    return std::optional<LoopbackServer::Reply>({"taken", {}});
                                });
        EXPECT_EQ(LinkHandover::send("tolvane://record"), Delivery::untrusted);
    }
    std::filesystem::remove(LinkHandover::socketPath());
    EXPECT_EQ(planted.all(), std::vector<std::string>{});

    // The application's own listener in a private folder, as a user other than the one it runs as.
    Received received;
    LinkHandover listener(received.collector());
    EXPECT_EQ(LinkHandover::send("tolvane://record", 2, ::geteuid() + 1), Delivery::untrusted);
    EXPECT_EQ(received.all(), std::vector<std::string>{});
    EXPECT_EQ(LinkHandover::send("tolvane://stop"), Delivery::taken);
    EXPECT_EQ(received.all(), std::vector<std::string>{"tolvane://stop"});
}
