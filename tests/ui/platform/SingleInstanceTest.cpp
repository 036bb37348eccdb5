/*
 * Plays a running application and its later starts within one process to check how SingleInstance
 * settles who runs and what each start is told. Starts routes every claim through one
 * ManualExecutor that stands in for the first application's main thread, where handed links are
 * taken, recorded and reported. Later starts run on std::async while the test thread drains the
 * executor, because a start waits for an answer that only comes once the executor runs. HeldLock
 * takes the lock and may bind a socket that never accepts, to stand for an application that does
 * not answer. WaitingStart speaks the bare exchange to hold one waiting place. Each test checks
 * the exit status, the message and the links delivered.
 */
#include "ui/platform/SingleInstance.h"

#include "fixtures/Eventually.h"
#include "fixtures/LoopbackPeer.h"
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
#include <future>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace tolvane {
namespace {

/**
    Starts in one process: each claim plays a start, the executor the first one's main thread, on
    which each message is taken and kept as the window would act on it.
*/
struct Starts {
    // Nothing posted to it runs until the test calls drain(), which lets each test choose when the
    // "main thread" gets to a delivery.
    ManualExecutor executor;
    // Links taken, in the order they were taken.
    std::vector<std::string> delivered;

    SingleInstance::Claim claim(std::string_view message, double patienceSeconds = 8) {
        SingleInstance::Options options;
        options.patienceSeconds = patienceSeconds;
        return SingleInstance::claim(
            message, executor,
            [this](HandedLink received) {
                // A link that cannot be taken is neither recorded nor reported; the "too busy" and
                // "quitting" cases below expect delivered to stay empty.
                if (!received.take())
                    return;
                delivered.push_back(received.link());
                // Reporting with no error ends the waiting start with status 0 and an empty
                // message, as the first test expects.
                received.report(std::nullopt);
            },
            std::move(options));
    }

    /** A later start, while the first one's thread runs until the start has ended. */
    SingleInstance::Claim claimWhileRunning(std::string message, double patienceSeconds = 8) {
        // Message and patience are copied into the task. Without draining, the claim would wait on
        // a delivery that never runs until its patience ran out.
        auto start = std::async(std::launch::async, [=, this] { return claim(message, patienceSeconds); });
        // Polls every millisecond, draining between polls, until the start has its answer.
        while (start.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            executor.drain();
        return start.get();
    }
};

/** What a running application holds while it does not answer: the lock, perhaps a silent socket. */
struct HeldLock {
    // Held for the whole lifetime of HeldLock; closing it releases the lock.
    UniqueFd lock;
    // Stays empty when no socket is wanted, which plays an application that holds the lock but
    // never listened.
    UniqueFd listening;

    explicit HeldLock(bool socket) {
        std::filesystem::create_directories(LinkHandover::folder());
        std::filesystem::permissions(LinkHandover::folder(), std::filesystem::perms::owner_all);
        lock = UniqueFd(
            ::open((LinkHandover::folder() / "links.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        // Exclusive and non-blocking. flock locks belong to the open file description, so a claim
        // that opens the file again conflicts with this one even in the same process.
        EXPECT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
        if (!socket)
            return;
        // Bound and listening, never accepting: the kernel queues the connections of a stopped process.
        listening = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most sun_path - 1 bytes, so the zeroed address keeps a terminating NUL.
        LinkHandover::socketPath().string().copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Connections queue in the kernel's backlog of 8 and are never accepted, so a start gets
        // connected but hears nothing.
        EXPECT_EQ(::listen(listening.get(), 8), 0);
    }
};

TEST(SingleInstance, TheFirstStartRunsAndLaterOnesHandOverToItAndEnd) {
    Starts starts;
    // A socket left by a run that ended: no one holds the lock, so it does not count.
    std::filesystem::create_directories(LinkHandover::folder());
    // An empty file where the socket goes, with no lock held: the first claim must still run and
    // listen.
    FileIO::writeAtomically(LinkHandover::socketPath(), "");

    auto first = starts.claim(SingleInstance::showMainWindow);
    ASSERT_TRUE(first.instance);
    EXPECT_TRUE(first.instance->listening());
    // A first start that can listen says nothing.
    EXPECT_EQ(first.message, "");

    // A later start hands its link over and ends with status 0 and no message.
    const auto link = starts.claimWhileRunning("tolvane://record");
    EXPECT_FALSE(link.instance);
    EXPECT_EQ(link.exitStatus, 0);
    EXPECT_EQ(link.message, "");
    const auto plain = starts.claimWhileRunning(std::string(SingleInstance::showMainWindow));
    EXPECT_FALSE(plain.instance);
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(starts.delivered, (std::vector<std::string>{"tolvane://record", "show-main-window"}));
}

TEST(SingleInstance, ALinkTooLongToHandOverBringsTheRunningOneForwardAndEndsTheStart) {
    Starts starts;
    const auto first = starts.claim(SingleInstance::showMainWindow);
    // The link is 10 + 5000 bytes, over the 4096-byte limit.
    const auto second = starts.claimWhileRunning("tolvane://" + std::string(5000, 'x'));
    EXPECT_FALSE(second.instance);
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(second.message, "Tolvane is already running and was brought forward; the link was not handed "
                              "over: it is longer than 4096 bytes");
    // The link itself is never delivered; only the request to show the window arrives.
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
            // A patience of 0.3 seconds keeps each case short, since no one will answer.
            const auto second = starts.claim(c.message, 0.3);
            EXPECT_FALSE(second.instance);
            EXPECT_EQ(second.exitStatus, 1);
            EXPECT_EQ(second.message, c.said);
        }
        // The bound socket leaves its file behind after HeldLock closes it; removing it keeps the
        // next case from meeting it.
        std::filesystem::remove(LinkHandover::socketPath());
    }
}

/** A start that has handed its link over and waits for the final word, on the bare exchange. */
struct WaitingStart {
    // Connects as soon as the object is built.
    test::LoopbackPeer peer{LinkHandover::socketPath()};

    explicit WaitingStart(const std::string& link) {
        // The link goes out with a NUL terminator, as the exchange expects.
        peer.send(link + '\0');
        // Five bytes is the length of "ready", the first word the listener sends.
        EXPECT_TRUE(test::eventually([this] { return peer.unread() >= 5; }, 30)) << "heard ready";
    }
};

TEST(SingleInstance, WhileTheCapWaitsFurtherStartsHearBusyAndEveryWaitingStartHearsTheOutcome) {
    Starts starts;
    auto first = starts.claim(SingleInstance::showMainWindow);
    ASSERT_TRUE(first.instance);
    std::vector<std::unique_ptr<WaitingStart>> waiting;
    std::vector<std::string> sent;
    // Fills every waiting place, so the next start has no room.
    for (std::size_t i = 0; i < SingleInstance::maxWaiting; ++i) {
        sent.push_back("tolvane://deck?" + std::to_string(i));
        waiting.push_back(std::make_unique<WaitingStart>(sent.back()));
    }
    EXPECT_EQ(LinkHandover::send("tolvane://deck?over").delivery, LinkHandover::Delivery::busy);
    const auto start = starts.claim("tolvane://record", 0.3);
    EXPECT_FALSE(start.instance);
    EXPECT_EQ(start.exitStatus, 1);
    EXPECT_EQ(start.message, "Tolvane is already running but busy; the link was not handed over");

    // All maxWaiting links wait behind a single task on the executor.
    EXPECT_EQ(starts.executor.queued(), 1u) << "one delivery waits, whatever waits for it";
    starts.executor.drain();
    EXPECT_EQ(starts.delivered, sent);
    for (auto& each : waiting)
        EXPECT_EQ(each->peer.reply(), "readydoneheld");
    // Draining freed the waiting places, so a new start is taken and ends with status 0.
    EXPECT_EQ(starts.claimWhileRunning("tolvane://takes").exitStatus, 0) << "room again";

    // What waits when the application ends is not acted on, and its start hears so.
    WaitingStart last("tolvane://stop");
    // The application ends while a link still waits; draining after that delivers nothing new.
    first.instance.reset();
    starts.executor.drain();
    EXPECT_EQ(starts.delivered.back(), "tolvane://takes");
    EXPECT_EQ(last.peer.reply(), "readyquit");
}

TEST(SingleInstance, AStartSaysWhatBecameOfItsRequest) {
    using Window = std::function<void(Starts&, std::unique_ptr<SingleInstance>&)>;
    const struct {
        const char* what;
        Window window;
        double patience;
        int exitStatus;
        std::string said;
    } cases[] = {
        {"acted on", [](Starts& starts, auto&) { starts.executor.drain(); }, 30, 0, ""},
        // The window's thread stays busy past the start's patience: the start gives up, and the
        // link is not acted on when the thread comes to it.
        {"too busy", [](Starts&, auto&) {}, 0.3, 1,
         "Tolvane is already running but busy; the link was not handed over"},
        {"quitting", [](Starts&, auto& instance) { instance.reset(); }, 30, 1,
         "Tolvane is quitting; the link was not handed over"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Starts starts;
        auto first = starts.claim(SingleInstance::showMainWindow);
        ASSERT_TRUE(first.instance);
        SingleInstance::Claim start;
        // A start too short of patience for the listener to say it is ready tries again with more.
        double patience = c.patience;
        // When the start runs out of patience before the listener says it is ready, it is retried
        // with double the patience, for example 0.3, then 0.6, then 1.2 seconds.
        do {
            auto later =
                std::async(std::launch::async, [&] { return starts.claim("tolvane://stop", patience); });
            // The link waits for the window once its delivery is posted.
            while (later.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
                   starts.executor.queued() == 0) {
            }
            // The case's window acts only once the delivery is queued, so "acted on" and
            // "quitting" happen while the start still waits.
            if (starts.executor.queued() > 0)
                c.window(starts, first.instance);
            start = later.get();
            patience *= 2;
        } while (start.message.find("does not answer") != std::string::npos);
        EXPECT_EQ(start.exitStatus, c.exitStatus);
        EXPECT_EQ(start.message, c.said);
        starts.executor.drain();
        // Only the case that drained in time has the link acted on; the others leave delivered
        // empty even after the final drain.
        EXPECT_EQ(starts.delivered, c.exitStatus == 0 ? std::vector<std::string>{"tolvane://stop"}
                                                      : std::vector<std::string>{});
    }
}

TEST(SingleInstance, WithoutTheSessionsRuntimeFolderOneApplicationStillHoldsAndSaysWhereOnce) {
    const auto others = test::freshFolder("others");
    // Permissions 0777 make the folder writable by other users, which SingleInstance must refuse
    // as its meeting place.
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
        // With the runtime folder unset or open to others, the first start falls back to a folder
        // under the cache home and says where.
        EXPECT_EQ(first.message, runtime
                                     ? "Tolvane: XDG_RUNTIME_DIR (" + others.string() +
                                           ") may be written by other users, so links and second starts "
                                           "meet in " +
                                           folder + " instead"
                                     : "Tolvane: XDG_RUNTIME_DIR is not set, so links and second starts meet "
                                       "in " +
                                           folder + " instead");

        const auto second = starts.claimWhileRunning("tolvane://record");
        EXPECT_FALSE(second.instance) << "a second application";
        EXPECT_EQ(second.exitStatus, 0);
        // The fallback is announced only once, by the running start.
        EXPECT_EQ(second.message, "") << "said by the running one only";
        EXPECT_EQ(starts.delivered, std::vector<std::string>{"tolvane://record"});
    }
}

TEST(SingleInstance, AFolderNotOnlyTheUsersGetsNothingAndTheStartRunsOnItsOwn) {
    // Another user's folder, stood in for by a link to a folder elsewhere, with a listener in it.
    const auto elsewhere = test::freshFolder("elsewhere");
    // LinkHandover::folder() becomes a symlink to another folder, standing for a folder that is
    // not only the user's.
    std::filesystem::create_directory_symlink(elsewhere, LinkHandover::folder());
    std::vector<std::string> planted;
    LoopbackServer listener("planted", elsewhere / "links.socket", {},
                            [&planted](std::string_view received, bool ended) {
                                if (!ended)
                                    return std::optional<LoopbackServer::Reply>();
                                planted.emplace_back(received);
                                // The planted listener would accept each link it is sent and
                                // record it.
                                return std::optional<LoopbackServer::Reply>({"readydone", {}});
                            });

    Starts starts;
    const auto start = starts.claim("tolvane://record");
    ASSERT_TRUE(start.instance);
    // The start runs as the application but does not listen, since it will not meet others in that
    // folder.
    EXPECT_FALSE(start.instance->listening());
    EXPECT_EQ(start.message.rfind("Tolvane: links and a second start cannot reach this run: ", 0), 0u)
        << start.message;
    // Stopping before the check means nothing can still arrive afterwards.
    listener.stopListening();
    EXPECT_EQ(planted, std::vector<std::string>{});
}

} // namespace
} // namespace tolvane
