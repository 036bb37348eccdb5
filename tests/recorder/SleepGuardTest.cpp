/*
 * Exercises the sleep guard against a fake logind on a private system bus. A guard taken by create
 * shows up among this process's holds under the idle-sleep block, carrying its reason text, and
 * disappears when it is released or destroyed. Where no logind answers, or no bus exists at all,
 * create gives null and nothing is held.
 */
#include "recorder/SleepGuard.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/PrivateBus.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

std::filesystem::path fakeLogind() {
    return test::binaryDir() / "bin" / "tolvane-fake-logind";
}

} // namespace

TEST(SleepGuard, HoldsALogindBlockOnIdleSleepUntilReleased) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::system);
    test::ChildProcess logind(fakeLogind(), {});
    // Waiting for the child's ready line keeps create from asking before the fake service is
    // listening.
    ASSERT_EQ(logind.readLine(), "ready");

    EXPECT_TRUE(SleepGuard::heldByThisProcess(SleepGuard::type).empty());
    auto guard = SleepGuard::create("recording mix-2026-12-14_21-00-00.caf");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(SleepGuard::heldByThisProcess("sleep:idle"),
              std::vector<std::string>{"recording mix-2026-12-14_21-00-00.caf"});
    EXPECT_TRUE(SleepGuard::heldByThisProcess("shutdown").empty());

    guard->release();
    // A second release on a guard that is already released must be harmless.
    guard->release();
    EXPECT_TRUE(SleepGuard::heldByThisProcess(SleepGuard::type).empty());

    auto second = SleepGuard::create("second");
    ASSERT_NE(second, nullptr);
    second.reset();
    EXPECT_TRUE(SleepGuard::heldByThisProcess(SleepGuard::type).empty()) << "ending the guard releases it";
}

TEST(SleepGuard, GivesNoneWhereNoLogindAnswers) {
    {
        PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::system); // a bus without logind on it
        EXPECT_EQ(SleepGuard::create("take"), nullptr);
        EXPECT_TRUE(SleepGuard::heldByThisProcess(SleepGuard::type).empty());
    }
    // No bus at all: the test environment points the system bus at a socket that does not exist.
    EXPECT_EQ(SleepGuard::create("take"), nullptr);
    EXPECT_TRUE(SleepGuard::heldByThisProcess(SleepGuard::type).empty());
}
