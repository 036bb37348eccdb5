#include "ui/platform/SingleInstance.h"

#include "fixtures/Eventually.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/XdgFolders.h"
#include "platform/net/LinkHandover.h"
#include "platform/net/LoopbackServer.h"
#include "support/FileIO.h"
#include "support/ManualExecutor.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace tolvane {
namespace {

/** Starts in one process: each claim plays a start, the executor the first one's main thread. */
struct Starts {
    ManualExecutor executor;
    std::vector<std::string> delivered;

    SingleInstance::Claim claim(std::string_view message, double patienceSeconds = 8) {
        SingleInstance::Options options;
        options.patienceSeconds = patienceSeconds;
        return SingleInstance::claim(
            message, executor, [this](std::string received) { delivered.push_back(std::move(received)); },
            std::move(options));
    }
};

/** What a running application holds while it does not answer: the lock, perhaps a silent socket. */
struct HeldLock {
    UniqueFd lock;
    UniqueFd listening;

    explicit HeldLock(bool socket) {
        std::filesystem::create_directories(LinkHandover::folder());
        std::filesystem::permissions(LinkHandover::folder(), std::filesystem::perms::owner_all);
        lock = UniqueFd(
            ::open((LinkHandover::folder() / "links.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        EXPECT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
        if (!socket)
            return;
        // Bound and listening, never accepting: the kernel queues the connections of a stopped process.
        listening = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        LinkHandover::socketPath().string().copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listening.get(), 8), 0);
    }
};

TEST(SingleInstance, TheFirstStartRunsAndLaterOnesHandOverToItAndEnd) {
    Starts starts;
    // A socket left by a run that ended: no one holds the lock, so it does not count.
    std::filesystem::create_directories(LinkHandover::folder());
    FileIO::writeAtomically(LinkHandover::socketPath(), "");

    auto first = starts.claim(SingleInstance::showMainWindow);
    ASSERT_TRUE(first.instance);
    EXPECT_TRUE(first.instance->listening());
    EXPECT_EQ(first.message, "");

    const auto link = starts.claim("tolvane://record");
    EXPECT_FALSE(link.instance);
    EXPECT_EQ(link.exitStatus, 0);
    EXPECT_EQ(link.message, "");
    const auto plain = starts.claim(SingleInstance::showMainWindow);
    EXPECT_FALSE(plain.instance);
    EXPECT_EQ(plain.exitStatus, 0);

    // Each is taken once its start has confirmed, which may be after the start has ended.
    EXPECT_TRUE(test::eventually([&] {
        starts.executor.drain();
        return starts.delivered.size() == 2;
    }));
    EXPECT_EQ(starts.delivered, (std::vector<std::string>{"tolvane://record", "show-main-window"}));
}

TEST(SingleInstance, ALinkTooLongToHandOverBringsTheRunningOneForwardAndEndsTheStart) {
    Starts starts;
    const auto first = starts.claim(SingleInstance::showMainWindow);
    const auto second = starts.claim("tolvane://" + std::string(5000, 'x'));
    EXPECT_FALSE(second.instance);
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(second.message, "Tolvane is already running and was brought forward; the link was not handed "
                              "over: it is longer than 4096 characters");
    ASSERT_TRUE(test::eventually([&] { return starts.executor.queued() == 1; }));
    starts.executor.drain();
    EXPECT_EQ(starts.delivered, std::vector<std::string>{"show-main-window"});
}

TEST(SingleInstance, WhileTheLockIsHeldAStartNeverRunsEvenWhenNoOneAnswers) {
    struct Case {
        const char* running;
        bool socket;
        std::string_view message;
        const char* said;
    };
    const Case cases[] = {
        {"stopped", true, "tolvane://record",
         "Tolvane is already running but does not answer; the link was not handed over"},
        {"stopped", true, SingleInstance::showMainWindow,
         "Tolvane is already running but does not answer; its window could not be brought forward"},
        {"not listening", false, "tolvane://record",
         "Tolvane is already running but does not answer; the link was not handed over"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + ", " + std::string(c.message));
        Starts starts;
        {
            HeldLock running(c.socket);
            const auto second = starts.claim(c.message, 0.3);
            EXPECT_FALSE(second.instance);
            EXPECT_EQ(second.exitStatus, 1);
            EXPECT_EQ(second.message, c.said);
        }
        std::filesystem::remove(LinkHandover::socketPath());
    }
}

TEST(SingleInstance, WhileTheCapWaitsFurtherStartsHearBusyAndNothingTakenIsDropped) {
    Starts starts;
    auto first = starts.claim(SingleInstance::showMainWindow);
    ASSERT_TRUE(first.instance);
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < SingleInstance::maxWaiting; ++i) {
        sent.push_back("tolvane://deck?" + std::to_string(i));
        ASSERT_EQ(LinkHandover::send(sent.back()), LinkHandover::Delivery::taken);
    }
    EXPECT_EQ(LinkHandover::send("tolvane://deck?over"), LinkHandover::Delivery::busy);
    const auto start = starts.claim("tolvane://record", 0.3);
    EXPECT_FALSE(start.instance);
    EXPECT_EQ(start.exitStatus, 1);
    EXPECT_EQ(start.message, "Tolvane is already running but busy; the link was not handed over");

    // Each start's confirmation is read before the next start is: all sixteen wait by now.
    EXPECT_EQ(starts.executor.queued(), 1u) << "one delivery waits, whatever waits for it";
    starts.executor.drain();
    EXPECT_EQ(starts.delivered, sent);
    EXPECT_EQ(starts.claim("tolvane://takes").exitStatus, 0) << "room again";

    // What waits when the application ends is not delivered any more.
    first.instance.reset();
    starts.executor.drain();
    EXPECT_EQ(starts.delivered, sent);
}

TEST(SingleInstance, WithoutTheSessionsRuntimeFolderOneApplicationStillHoldsAndSaysWhereOnce) {
    const auto others = test::freshFolder("others");
    std::filesystem::permissions(others, std::filesystem::perms::all);
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(), std::optional(others.string())}) {
        SCOPED_TRACE(runtime.value_or("unset"));
        test::ScopedVariable variable("XDG_RUNTIME_DIR", runtime);
        Starts starts;
        auto first = starts.claim(SingleInstance::showMainWindow);
        ASSERT_TRUE(first.instance);
        EXPECT_TRUE(first.instance->listening());
        const auto folder = (XdgFolders::cacheHome() / "Tolvane" / "runtime").string();
        EXPECT_EQ(first.message, runtime
                                     ? "Tolvane: XDG_RUNTIME_DIR (" + others.string() +
                                           ") may be written by other users, so links and second starts "
                                           "meet in " +
                                           folder + " instead"
                                     : "Tolvane: XDG_RUNTIME_DIR is not set, so links and second starts meet "
                                       "in " +
                                           folder + " instead");

        const auto second = starts.claim("tolvane://record");
        EXPECT_FALSE(second.instance) << "a second application";
        EXPECT_EQ(second.exitStatus, 0);
        EXPECT_EQ(second.message, "") << "said by the running one only";
        ASSERT_TRUE(test::eventually([&] { return starts.executor.queued() == 1; }));
        starts.executor.drain();
        EXPECT_EQ(starts.delivered, std::vector<std::string>{"tolvane://record"});
    }
}

TEST(SingleInstance, AFolderNotOnlyTheUsersGetsNothingAndTheStartRunsOnItsOwn) {
    // Another user's folder, stood in for by a link to a folder elsewhere, with a listener in it.
    const auto elsewhere = test::freshFolder("elsewhere");
    std::filesystem::create_directory_symlink(elsewhere, LinkHandover::folder());
    std::vector<std::string> planted;
    LoopbackServer listener("planted", elsewhere / "links.socket", {},
                            [&planted](std::string_view received, bool ended) {
                                if (!ended)
                                    return std::optional<LoopbackServer::Reply>();
                                planted.emplace_back(received);
                                return std::optional<LoopbackServer::Reply>({"ready", {}, {}});
                            });

    Starts starts;
    const auto start = starts.claim("tolvane://record");
    ASSERT_TRUE(start.instance);
    EXPECT_FALSE(start.instance->listening());
    EXPECT_EQ(start.message.rfind("Tolvane: links and a second start cannot reach this run: ", 0), 0u)
        << start.message;
    listener.stopListening();
    EXPECT_EQ(planted, std::vector<std::string>{});
}

} // namespace
} // namespace tolvane
