/*
 * Tests LinkHandover, through which a second start hands a link to the running application over a
 * Unix socket in a private per-user folder. The listener passes each arriving link to its OnLink
 * callback as a HandedLink, and the callback takes it, refuses it or reports on it. The sender
 * gets back a Delivery and sometimes a one-line reason. The tests cover where the folder goes and
 * its fallback, the modes it is forced to, one listener at a time, replacing a stale socket,
 * bounded links, and refusing listeners the sender cannot trust.
 */
#include "platform/net/LinkHandover.h"

#include "platform/net/LoopbackServer.h"

#include "fixtures/Eventually.h"
#include "fixtures/LoopbackPeer.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::test;
using Delivery = LinkHandover::Delivery;

namespace {

/**
    The links a listener was given, kept across its thread and the test's. Each is acted on at
    once, as a window with nothing else to do would, unless the test holds them to answer itself.
*/
class Received {
public:
    // With hold set, links queue for next() so the test answers them itself; otherwise each is
    // taken and reported at once.
    explicit Received(bool hold = false) : hold_(hold) {}

    // Runs on the listener's thread, so one mutex guards both vectors and the notify wakes a
    // waiting next(). A link is recorded only when take() succeeds, and report(nullopt) is what
    // makes its sender hear taken.
    LinkHandover::OnLink collector() {
        return [this](HandedLink link) {
            std::lock_guard lock(mutex_);
            if (hold_) {
                held_.push_back(std::move(link));
            } else if (link.take()) {
                links_.push_back(link.link());
                link.report(std::nullopt);
            }
            changed_.notify_all();
        };
    }
    // Returns a copy under the lock, so the test can compare it while the listener keeps
    // appending.
    std::vector<std::string> all() {
        std::lock_guard lock(mutex_);
        return links_;
    }
    /** The next link held, once it has come. */
    HandedLink next() {
        // Waits without a deadline and hands out the oldest first, so links come back in arrival
        // order.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !held_.empty(); });
        HandedLink link = std::move(held_.front());
        held_.erase(held_.begin());
        return link;
    }

private:
    const bool hold_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> links_;
    std::vector<HandedLink> held_;
};

/** What a start hears of its link. */
Delivery deliver(std::string_view link, double patience = 2, uid_t listenerUser = ::geteuid()) {
    // Keeps only the delivery and drops any reason. listenerUser is the owner the sender requires
    // of the listener; passing another uid makes the check fail, as the last test shows.
    return LinkHandover::send(link, patience, listenerUser).delivery;
}

mode_t modeOf(const std::filesystem::path& path) {
    // lstat looks at a symlink itself rather than its target. If the call fails, the zeroed struct
    // yields mode 0, so the comparison fails as well.
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

} // namespace

TEST(LinkHandover, TheRunningApplicationTakesALinkFromASecondStartOnAPrivateSocket) {
    Received received;
    LinkHandover listener(received.collector());
    // The socket sits in its own folder under the runtime folder; the folder must be 0700 and the
    // socket 0600.
    EXPECT_EQ(LinkHandover::socketPath(),
              std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "Tolvane" / "links.socket");
    EXPECT_EQ(modeOf(LinkHandover::folder()), 0700u);
    EXPECT_EQ(modeOf(LinkHandover::socketPath()), 0600u);

    EXPECT_EQ(deliver("tolvane://record"), Delivery::taken);
    EXPECT_EQ(deliver("tolvane:toggle?from=deck"), Delivery::taken);
    EXPECT_TRUE(eventually([&] { return received.all().size() == 2; }));
    EXPECT_EQ(received.all(), (std::vector<std::string>{"tolvane://record", "tolvane:toggle?from=deck"}));
}

TEST(LinkHandover, TheSenderHearsWhetherItsLinkIsActedOnAndALinkGivenUpOnNeverIs) {
    // Holding lets each case below decide how the listener answers.
    Received received(true);
    LinkHandover listener(received.collector());
    // send blocks until it hears back, so it runs on another thread while this one answers through
    // the held link.
    const auto sent = [](const char* link, double patience) {
        return std::async(std::launch::async, [=] { return LinkHandover::send(link, patience); });
    };

    // Acted on, the start hears what became of it: holds, or why not in one line, or nothing.
    const std::string longReason(HandedLink::maxReasonBytes - 1, 'x');
    // Adding the two-byte é to a reason one byte under the limit overflows it, and the expected
    // reason is longReason alone, so the character is dropped whole. In the multi-line case the
    // newline becomes a space and the escape byte is removed.
    const struct {
        const char* what;
        std::function<void(HandedLink&)> answer;
        Delivery delivery;
        std::string why;
    } cases[] = {
        {"holds", [](HandedLink& link) { link.report(std::nullopt); }, Delivery::taken, ""},
        {"refused", [](HandedLink& link) { link.report("Tolvane did not start a take: no source."); },
         Delivery::refused, "Tolvane did not start a take: no source."},
        {"a reason of more than one line", [](HandedLink& link) { link.report("first\nsecond\x1b[2J"); },
         Delivery::refused, "first second [2J"},
        {"a reason too long for a line", [&](HandedLink& link) { link.report(longReason + "\u00e9"); },
         Delivery::refused, longReason},
        {"never said", [](HandedLink&) {}, Delivery::untold, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto start = sent("tolvane://stop", 30);
        {
            // The scope ends the HandedLink before start.get(); in the never-said case, that end
            // is what the sender hears as untold.
            auto link = received.next();
            ASSERT_TRUE(link.take());
            c.answer(link);
        }
        const auto answer = start.get();
        EXPECT_EQ(answer.delivery, c.delivery);
        EXPECT_EQ(answer.why, c.why);
    }

    // Both an explicit refuse() and a link dropped without being taken reach the sender as
    // quitting.
    auto refused = sent("tolvane://record", 30);
    received.next().refuse();
    EXPECT_EQ(refused.get().delivery, Delivery::quitting);
    auto dropped = sent("tolvane://record", 30);
    { const auto ending = received.next(); }
    EXPECT_EQ(dropped.get().delivery, Delivery::quitting) << "a link the application ends without";

    // Patience that runs out while the application holds the link without acting on it. The
    // sender hears "busy" exactly when the listener had the link; a listener slower than the
    // patience never gets it, and the sender then tries again with more.
    for (double patience = 0.2;; patience *= 2) {
        // Patience starts at 0.2 and doubles each round. If it runs out before the listener has
        // the link, the sender hears unanswered and the loop tries again. Once the listener has
        // the link but holds it past the patience, the sender hears busy and the loop ends.
        const auto delivery = sent("tolvane://toggle", patience).get().delivery;
        if (delivery == Delivery::busy)
            break;
        ASSERT_EQ(delivery, Delivery::unanswered);
    }
    // This is the link from the busy round; its sender was already answered, so take() now fails.
    EXPECT_FALSE(received.next().take()) << "acted on after its sender was told it was not";

    // A sender that went away after the listener said it was ready.
    auto orphan = [&] {
        // The link is sent with its NUL ending and the peer closes at the end of the lambda,
        // before the test calls take().
        LoopbackPeer gone(LinkHandover::socketPath());
        gone.send(std::string("tolvane://takes") + '\0');
        return received.next();
    }();
    // take() fails because no sender is left to answer.
    EXPECT_FALSE(orphan.take());
    // The application's own link waits for no one.
    EXPECT_TRUE(HandedLink("tolvane://deck").take());
}

TEST(LinkHandover, AListenerWithoutRoomAnswersBusyAndTakesNothing) {
    Received received;
    bool room = false;
    // The second callback reports whether the listener has room; without room the sender hears
    // busy and the collector never runs.
    LinkHandover listener(received.collector(), [&room] { return room; });
    EXPECT_EQ(deliver("tolvane://record"), Delivery::busy);
    room = true;
    EXPECT_EQ(deliver("tolvane://stop"), Delivery::taken);
    EXPECT_TRUE(eventually([&] { return !received.all().empty(); }));
    EXPECT_EQ(received.all(), std::vector<std::string>{"tolvane://stop"});
}

TEST(LinkHandover, OnlyAWholeLinkOfBoundedLengthIsTaken) {
    Received received;
    LinkHandover listener(received.collector());
    // A link of exactly maxLinkBytes is taken. One byte more, or an empty link, is rejected by
    // send before anything is written.
    const std::string longest(LinkHandover::maxLinkBytes, 'l');
    EXPECT_EQ(deliver(longest), Delivery::taken);
    EXPECT_EQ(deliver(longest + "l"), Delivery::unsendable) << "refused before it is sent";
    EXPECT_EQ(deliver(""), Delivery::unsendable);

    // Peers that do not keep to send(): too much, nothing, more after the link, a link that never
    // ends, or one ended by hanging up.
    const struct {
        // Each raw peer breaks the framing, where a link ends at a NUL. It gets an empty reply and
        // never reaches the collector, so afterwards only the longest link is recorded.
        const char* what;
        std::string sent;
        bool finishSending;
    } peers[] = {
        {"cut off at the limit", longest + "l", false},
        {"nothing", "", true},
        {"an empty link", std::string(1, '\0'), false},
        {"more after the link", std::string("tolvane://stop") + '\0' + "go", false},
        {"dropped at the connection's deadline", "tolvane://stop", false},
        {"ended by hanging up", "tolvane://stop", true},
    };
    for (const auto& peer : peers) {
        LoopbackPeer sender(LinkHandover::socketPath());
        sender.send(peer.sent);
        if (peer.finishSending)
            sender.finishSending();
        EXPECT_EQ(sender.reply(), "") << peer.what;
    }
    EXPECT_EQ(received.all(), std::vector<std::string>{longest});
}

TEST(LinkHandover, WithoutAListenerTheLinkIsNotTaken) {
    // A sender with no socket to reach hears absent, both before any listener and after one has
    // ended.
    EXPECT_EQ(deliver("tolvane://record"), Delivery::absent) << "nothing listens yet";
    {
        Received received;
        LinkHandover listener(received.collector());
    }
    EXPECT_FALSE(std::filesystem::exists(LinkHandover::socketPath())) << "removed by the listener's end";
    EXPECT_EQ(deliver("tolvane://record"), Delivery::absent);
}

// Each value of XDG_RUNTIME_DIR below is unusable: unset, empty, relative, a file, writable by
// anyone, or owned by another user. When the test runs as root, that owner is a uid it assigns;
// otherwise it is the root-owned "/". The expected reason names the value that was rejected.
TEST(LinkHandover, ARuntimeFolderThatIsNotOnlyTheUsersGivesWayToAPrivateFolderInTheCache) {
    const auto runtime = freshFolder("session-runtime");
    const auto file = runtime / "file";
    FileIO::writeAtomically(file, "");
    const auto othersWrite = freshFolder("others-write");
    std::filesystem::permissions(othersWrite, std::filesystem::perms::all);
    // Another user's folder: made so when the tests may give one away, else the root folder.
    auto anotherUsers = std::filesystem::path("/");
    if (::geteuid() == 0) {
        anotherUsers = freshFolder("another-users");
        ASSERT_EQ(::chown(anotherUsers.c_str(), 4242, 4242), 0);
    }
    const auto fallback = XdgFolders::cacheHome() / "Tolvane" / "runtime";
    const struct {
        std::optional<std::string> value;
        std::string reason;
    } cases[] = {
        {std::nullopt, "XDG_RUNTIME_DIR is not set"},
        {"", "XDG_RUNTIME_DIR is not set"},
        {"run/user", "XDG_RUNTIME_DIR (run/user) is not an absolute path"},
        {file.string(), "XDG_RUNTIME_DIR (" + file.string() + ") is not a folder"},
        {othersWrite.string(),
         "XDG_RUNTIME_DIR (" + othersWrite.string() + ") may be written by other users"},
        {anotherUsers.string(), "XDG_RUNTIME_DIR (" + anotherUsers.string() + ") belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("unset"));
        ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", c.value);
        // place() gives the folder and the reason without starting a listener; the reason strings
        // must match exactly.
        EXPECT_EQ(LinkHandover::place().folder, fallback);
        EXPECT_EQ(LinkHandover::place().fallbackReason, c.reason);

        Received received;
        LinkHandover listener(received.collector());
        EXPECT_EQ(listener.where().folder, fallback);
        EXPECT_EQ(modeOf(fallback), 0700u);
        EXPECT_EQ(deliver("tolvane://record"), Delivery::taken);
        // The fallback folder still allows only one listener.
        EXPECT_THROW(LinkHandover([](HandedLink) {}), LinkHandover::Busy) << "one listener, wherever it is";
        EXPECT_TRUE(eventually([&] { return !received.all().empty(); }));
    }
    // Once ScopedVariable has restored the variable, the runtime folder is used again and the
    // reason is empty.
    EXPECT_EQ(LinkHandover::place().folder,
              std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "Tolvane");
    EXPECT_EQ(LinkHandover::place().fallbackReason, "");

    // The fallback is held to the same rules as the runtime folder's own.
    ScopedVariable unset("XDG_RUNTIME_DIR", std::nullopt);
    // The fallback is opened to everyone, and starting a listener brings it back to 0700.
    std::filesystem::permissions(fallback, std::filesystem::perms::all);
    {
        LinkHandover listener([](HandedLink) {});
        EXPECT_EQ(modeOf(fallback), 0700u);
    }
    // While it was open, another user made a lock there and holds it, and a socket of their own:
    // neither counts once the folder is private again.
    if (::geteuid() == 0) {
        std::filesystem::permissions(fallback, std::filesystem::perms::all);
        // The flock of the foreign lock file is held until theirLock closes at the end of the
        // block; the listener still starts, and a second one is still refused.
        UniqueFd theirLock(::open((fallback / "links.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        ASSERT_EQ(::fchown(theirLock.get(), 4242, 4242), 0);
        ASSERT_EQ(::flock(theirLock.get(), LOCK_EX | LOCK_NB), 0);
        FileIO::writeAtomically(fallback / "links.socket", "");
        ASSERT_EQ(::chown((fallback / "links.socket").c_str(), 4242, 4242), 0);
        Received received;
        LinkHandover listener(received.collector());
        EXPECT_EQ(modeOf(fallback), 0700u);
        EXPECT_EQ(deliver("tolvane://record"), Delivery::taken);
        EXPECT_THROW(LinkHandover([](HandedLink) {}), LinkHandover::Busy) << "one listener still";
    }
    // With the fallback replaced by a directory symlink, the listener refuses to start and a
    // sender refuses to deliver there.
    std::filesystem::remove_all(fallback);
    std::filesystem::create_directory_symlink(freshFolder("planted"), fallback);
    EXPECT_THROW(LinkHandover([](HandedLink) {}), std::system_error);
    EXPECT_EQ(deliver("tolvane://record"), Delivery::untrusted);
}

// A second listener of the same user is refused while the first runs. After the first ends, a
// plain file at the socket path does not stop the next listener, and links keep their order across
// both.
TEST(LinkHandover, OneListenerPerUserReplacesWhatACrashedRunLeftBehind) {
    Received received;
    {
        LinkHandover first(received.collector());
        EXPECT_THROW(LinkHandover([](HandedLink) {}), LinkHandover::Busy);
        EXPECT_EQ(deliver("tolvane://deck"), Delivery::taken) << "the first one still listens";
    }
    // A socket file of a run that ended without removing it.
    FileIO::writeAtomically(LinkHandover::socketPath(), "");
    LinkHandover second(received.collector());
    EXPECT_EQ(deliver("tolvane://takes"), Delivery::taken);
    EXPECT_TRUE(eventually([&] { return received.all().size() == 2; }));
    EXPECT_EQ(received.all(), (std::vector<std::string>{"tolvane://deck", "tolvane://takes"}));
}

// A folder created beforehand with mode 0777 is taken and made 0700.
TEST(LinkHandover, TheFolderMustBeTheUsersOwnAndIsMadePrivate) {
    std::filesystem::create_directories(LinkHandover::folder());
    std::filesystem::permissions(LinkHandover::folder(), std::filesystem::perms::all);
    {
        LinkHandover listener([](HandedLink) {});
        EXPECT_EQ(modeOf(LinkHandover::folder()), 0700u);
    }

    const auto elsewhere = freshFolder("elsewhere");
    // The lock file is removed first because filesystem::remove deletes only empty folders.
    std::filesystem::remove(LinkHandover::folder() / "links.lock");
    std::filesystem::remove(LinkHandover::folder());
    std::filesystem::create_directory_symlink(elsewhere, LinkHandover::folder());
    // Nothing may be created through the symlink, so no socket appears in the folder it points to.
    EXPECT_THROW(LinkHandover([](HandedLink) {}), std::system_error) << "a link is no folder of the user";
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "links.socket"));
}

TEST(LinkHandover, NothingIsSentToAListenerThatIsNotOnlyTheUsers) {
    // A listener someone else could have put into a folder that others may write into.
    std::atomic<int> planted = 0;
    // With the folder writable by anyone, a foreign server can bind the socket path.
    std::filesystem::create_directories(LinkHandover::folder());
    std::filesystem::permissions(LinkHandover::folder(), std::filesystem::perms::all);
    {
        // The counter rises only if a sender finishes a request to this server; it stays 0, so
        // send never got that far.
        LoopbackServer listener("planted", LinkHandover::socketPath(), {},
                                [&planted](std::string_view, bool ended) {
                                    if (!ended)
                                        return std::optional<LoopbackServer::Reply>();
                                    ++planted;
                                    return std::optional<LoopbackServer::Reply>({"readydone", {}});
                                });
        EXPECT_EQ(deliver("tolvane://record"), Delivery::untrusted);
    }
    std::filesystem::remove(LinkHandover::socketPath());
    EXPECT_EQ(planted, 0);

    // The application's own listener in a private folder, as a user other than the one it runs as.
    Received received;
    LinkHandover listener(received.collector());
    // A listener that is the user's own is still refused when the sender expects a different uid,
    // and the collector sees nothing until an ordinary send.
    EXPECT_EQ(deliver("tolvane://record", 2, ::geteuid() + 1), Delivery::untrusted);
    EXPECT_EQ(received.all(), std::vector<std::string>{});
    EXPECT_EQ(deliver("tolvane://stop"), Delivery::taken);
    EXPECT_TRUE(eventually([&] { return !received.all().empty(); }));
    EXPECT_EQ(received.all(), std::vector<std::string>{"tolvane://stop"});
}
