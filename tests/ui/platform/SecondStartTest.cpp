// Second starts of the real application while the first one runs, is flooded or stands still: each
// hands over what it can and ends; none runs as a second application.

#include "fixtures/ChildProcess.h"
#include "fixtures/Eventually.h"
#include "fixtures/LoopbackPeer.h"
#include "fixtures/SimulatedMachine.h"
#include "fixtures/TestEnvironment.h"
#include "platform/net/LinkHandover.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <sys/wait.h>

namespace tolvane {
namespace {

using test::ChildProcess;

/** A start of the application, offscreen on the simulated controller, its standard error kept. */
struct Start {
    std::filesystem::path log = test::freshFolder("start") / "stderr";
    ChildProcess process;

    explicit Start(const std::vector<std::string>& arguments,
                   std::map<std::string, std::string> environment = {{"QT_QPA_PLATFORM", "offscreen"}})
        : process(test::binaryDir() / "bin" / "Tolvane", arguments, {std::move(environment), log}) {}

    std::string errors() const { return FileIO::readAll(log).value_or(""); }

    /** Its exit code once it has ended; none while it still runs, as a second application would. */
    std::optional<int> exitCode() {
        // Far beyond a second start's patience with a silent first one, so only a run that goes on
        // reaches it.
        const auto status = process.wait(60);
        if (!status || !WIFEXITED(*status))
            return std::nullopt;
        return WEXITSTATUS(*status);
    }
};

/** The first start, once it listens for the starts after it. */
struct FirstStart : Start {
    explicit FirstStart(std::map<std::string, std::string> environment = {{"QT_QPA_PLATFORM", "offscreen"}})
        : Start({}, std::move(environment)) {
        EXPECT_TRUE(test::eventually([] { return std::filesystem::exists(LinkHandover::socketPath()); }, 30))
            << errors();
    }
    bool running() { return !process.wait(0); }
};

class SecondStart : public testing::Test {
protected:
    void SetUp() override { test::useScenario(test::quietControllerScenario()); }
};

TEST_F(SecondStart, ALinkTooLongToHandOverIsRefusedWithAMessage) {
    FirstStart first;
    Start second({"tolvane://" + std::string(5000, 'x')});
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(second.errors().find("longer than 4096 bytes"), std::string::npos) << second.errors();
    EXPECT_TRUE(first.running()) << first.errors();
}

TEST_F(SecondStart, ALinkTheApplicationRefusesEndsTheStartWithItsReasonAndStartsNothing) {
    FirstStart first;
    const struct {
        const char* link;
        int exitCode;
        std::string said;
    } cases[] = {
        {"tolvane://record", 1,
         "A link asked Tolvane to record. Links are ignored until you allow them in Settings (\"Let links "
         "control recording\").\n"},
        {"tolvane://guide", 0, ""},
    };
    for (const auto& c : cases) {
        Start second({c.link});
        EXPECT_EQ(second.exitCode(), c.exitCode) << c.link;
        EXPECT_EQ(second.errors(), c.said) << c.link;
    }
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::takes())) << "no take started";
    EXPECT_TRUE(first.running()) << first.errors();
}

TEST_F(SecondStart, IdleConnectionsFillingTheListenerDoNotMakeItASecondApplication) {
    FirstStart first;
    std::vector<std::unique_ptr<test::LoopbackPeer>> idle;
    for (int i = 0; i < 24; ++i)
        idle.push_back(std::make_unique<test::LoopbackPeer>(LinkHandover::socketPath()));

    Start second({"tolvane://deck"});
    const auto code = second.exitCode();
    // Taken once the idle ones have been dropped, or given up on with a message: either ends it.
    ASSERT_TRUE(code == 0 || code == 1) << second.errors();
    if (code == 1) {
        EXPECT_NE(second.errors().find("; the link was not handed over\n"), std::string::npos)
            << second.errors();
    }
    EXPECT_TRUE(first.running()) << first.errors();
}

TEST_F(SecondStart, AStoppedApplicationIsNotJoinedByASecondOne) {
    FirstStart first;
    first.process.signal(SIGSTOP);
    Start second({});
    const auto code = second.exitCode();
    first.process.signal(SIGCONT);
    EXPECT_EQ(code, 1);
    EXPECT_NE(second.errors().find("Tolvane is already running but does not answer; its window could not be "
                                   "brought forward\n"),
              std::string::npos)
        << second.errors();
    EXPECT_TRUE(first.running()) << first.errors();
}

TEST_F(SecondStart, ALinkGivenUpOnWhileTheApplicationStoodStillIsNeverActedOn) {
    // The trace names every link the application acts on.
    FirstStart first({{"QT_QPA_PLATFORM", "offscreen"}, {"TOLVANE_TRACE", "1"}});
    first.process.signal(SIGSTOP);
    std::vector<std::unique_ptr<Start>> lost;
    for (int i = 0; i < 3; ++i)
        lost.push_back(
            std::make_unique<Start>(std::vector<std::string>{"tolvane://lost-" + std::to_string(i)}));
    for (auto& start : lost) {
        EXPECT_EQ(start->exitCode(), 1);
        EXPECT_NE(start->errors().find("does not answer; the link was not handed over"), std::string::npos)
            << start->errors();
    }
    first.process.signal(SIGCONT);

    // A link handed over afterwards comes after whatever the application still had queued; with
    // links not allowed, it is acted on by being refused.
    Start after({"tolvane://after"});
    EXPECT_EQ(after.exitCode(), 1) << after.errors();
    EXPECT_NE(after.errors().find("A link asked Tolvane to after. Links are ignored"), std::string::npos)
        << after.errors();
    const auto trace = TolvanePaths::traceLog();
    ASSERT_TRUE(test::eventually(
        [&] {
            return FileIO::readAll(trace).value_or("").find("link: tolvane://after") != std::string::npos;
        },
        30))
        << first.errors();
    EXPECT_EQ(FileIO::readAll(trace).value_or("").find("tolvane://lost"), std::string::npos)
        << FileIO::readAll(trace).value_or("");
    EXPECT_TRUE(first.running()) << first.errors();
}

} // namespace
} // namespace tolvane
