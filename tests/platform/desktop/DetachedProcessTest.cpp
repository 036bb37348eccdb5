/*
 * Tests for DetachedProcess. find resolves a name along PATH, or a path with a slash directly.
 * start launches a program so that the test process keeps no child of it and passes on no open
 * descriptor. run also waits a bounded time for the exit status. Start failures surface as
 * std::system_error carrying the errno and the program name.
 */
#include "platform/desktop/DetachedProcess.h"

#include "fixtures/Eventually.h"
#include "fixtures/RecordingProgram.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <system_error>

using namespace tolvane;

namespace {

// Writes a shell script that is either owner-executable or owner-readable only, so the PATH tests
// can tell executable files from plain ones.
std::filesystem::path scriptIn(const std::filesystem::path& folder, const std::string& name,
                               bool executable) {
    const auto path = folder / name;
    FileIO::writeAtomically(path, "#!/bin/sh\n");
    std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::owner_read);
    return path;
}

} // namespace

TEST(DetachedProcess, FindsAProgramAlongPathOrByItsOwnPath) {
    const auto first = test::freshFolder("bin");
    const auto second = test::freshFolder("bin");
    scriptIn(first, "plain-file", false);
    const auto found = scriptIn(second, "plain-file", true);
    const auto leading = scriptIn(first, "both", true);
    scriptIn(second, "both", true);
    std::filesystem::create_directory(first / "a-folder");
    const auto here = scriptIn(std::filesystem::current_path(), "in-the-current-folder", true);

    // This PATH holds an empty entry, ".", a relative entry and then the two fresh folders, in
    // that order.
    const test::ScopedVariable path("PATH", ":.:relative:" + first.string() + ":" + second.string());
    // The first folder's copy is not executable, so the search moves on to the second folder.
    EXPECT_EQ(DetachedProcess::find("plain-file"), found) << "only executable files count";
    EXPECT_EQ(DetachedProcess::find("both"), leading);
    EXPECT_EQ(DetachedProcess::find("a-folder"), std::nullopt);
    // The script sits in the current folder, yet empty, "." and relative entries are all skipped,
    // so it is not found.
    EXPECT_EQ(DetachedProcess::find("in-the-current-folder"), std::nullopt) << "empty and relative entries";
    // A name containing a slash is checked as a path, without any PATH search, and must itself be
    // executable.
    EXPECT_EQ(DetachedProcess::find(leading.string()), leading);
    EXPECT_EQ(DetachedProcess::find((first / "plain-file").string()), std::nullopt);
    EXPECT_EQ(DetachedProcess::find(""), std::nullopt);
    // The script was written into the real current folder rather than a fresh one, so it has to be
    // removed here.
    std::filesystem::remove(here);
}

TEST(DetachedProcess, StartsTheProgramWithItsArgumentsAndLeavesNoChildBehind) {
    const test::RecordingProgram program("tolvane-stand-in", test::RecordingProgram::Placement::firstOnPath);
    // The arguments contain a space, shell syntax and an empty string, and must arrive untouched
    // as separate words, so no shell may take part in the launch.
    DetachedProcess::start("tolvane-stand-in", {"one two", "$(id)", ""});
    EXPECT_EQ(program.starts(),
              (std::vector<std::vector<std::string>>{{program.path().string(), "one two", "$(id)", ""}}));
    // waitpid on any child without blocking fails with ECHILD only when this process has no
    // children at all, so start must not leave the program, or any helper, as our child.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the program is the system's child, not ours";
}

TEST(DetachedProcess, HandsOverNoDescriptorOfThisProcess) {
    // Left open without close-on-exec, as a careless library might: a logind inhibitor held like
    // this would keep the computer awake for as long as the browser runs.
    const UniqueFd leaked(::open("/dev/null", O_RDONLY));
    ASSERT_TRUE(leaked);
    // Checking that close-on-exec is really clear ensures a "closed" answer proves that start
    // closed the descriptor itself.
    ASSERT_EQ(::fcntl(leaked.get(), F_GETFD) & FD_CLOEXEC, 0);
    const auto folder = test::freshFolder("probe");
    const auto probe = folder / "probe";
    // The probe looks for the same descriptor number in its own /proc entry. It writes to a .tmp
    // file and renames it, so the answer file never appears half written.
    test::executableFile(probe, "#!/bin/sh\n[ -e /proc/$$/fd/" + std::to_string(leaked.get()) +
                                    " ] && echo open > \"$1.tmp\" || echo closed > \"$1.tmp\"\n"
                                    "mv \"$1.tmp\" \"$1\"\n");

    DetachedProcess::start(probe.string(), {(folder / "answer").string()});
    // start does not wait, so the test polls until the probe's answer exists.
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(folder / "answer"); }));
    EXPECT_EQ(FileIO::readAll(folder / "answer"), "closed\n");
}

TEST(DetachedProcess, SaysWhenTheProgramCannotStart) {
    // Both cases fail with ENOENT. The second one is an executable script whose interpreter is
    // missing, so the error comes from the exec step rather than from the PATH search.
    const std::pair<std::string, int> cases[] = {
        {"tolvane-no-such-program", ENOENT},
        {test::fileWith("#!/no/such/interpreter\n", "broken").string(), ENOENT},
    };
    // owner_all makes the broken script executable, so only its interpreter line can stop it.
    std::filesystem::permissions(cases[1].first, std::filesystem::perms::owner_all);
    for (const auto& [name, error] : cases) {
        try {
            DetachedProcess::start(name, {});
            ADD_FAILURE() << name << " started";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code().value(), error) << name;
            // The error message must name the program, after the words "cannot start".
            EXPECT_NE(std::string(failure.what()).find("cannot start " + name), std::string::npos);
        }
    }
}

TEST(DetachedProcess, RunGivesTheProgramsExitStatus) {
    const auto folder = test::freshFolder("programs");
    // A normal exit gives its code. A death by signal is reported as 128 plus the signal, so
    // SIGTERM (15) gives 143.
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    for (const auto& [script, status] : cases) {
        // Each script is stored under a file name equal to its own text.
        const auto program = test::executableFile(folder / script, "#!/bin/sh\n" + script + "\n");
        EXPECT_EQ(DetachedProcess::run(program.string(), {}, 60), status) << script;
    }
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "neither the program nor its watcher is ours";

    try {
        // run reports a program that cannot start by throwing, just as start does, rather than
        // returning a status.
        DetachedProcess::run("tolvane-no-such-program", {}, 60);
        ADD_FAILURE() << "a missing program ran";
    } catch (const std::system_error& failure) {
        EXPECT_EQ(failure.code().value(), ENOENT);
    }
}

// The program loops until its first argument exists, then writes its second. A 0.1-second wait
// therefore has to end without a status.
TEST(DetachedProcess, RunLeavesAProgramThatStaysRunning) {
    const auto folder = test::freshFolder("staying");
    const auto program = test::executableFile(
        folder / "program", "#!/bin/sh\nwhile [ ! -e \"$1\" ]; do sleep 0.05; done\necho ended > \"$2\"\n");
    EXPECT_EQ(
        DetachedProcess::run(program.string(), {(folder / "go").string(), (folder / "ended").string()}, 0.1),
        std::nullopt);
    // Only after run has given up is the program released, which shows that the timeout left it
    // running rather than killing it.
    FileIO::writeAtomically(folder / "go", "");
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(folder / "ended"); }))
        << "the program goes on after the wait";
}

// With run, the program's parent ($PPID) is a watcher process. The probe gives the watcher up to
// 100 × 0.05 s = 5 s to close the inherited descriptor before answering.
TEST(DetachedProcess, TheWatcherHoldsNoDescriptorOfThisProcess) {
    const UniqueFd leaked(::open("/dev/null", O_RDONLY));
    ASSERT_TRUE(leaked);
    const auto folder = test::freshFolder("probe");
    // The watcher is the program's parent; it lets go of what it inherited right after the start.
    const auto probe = test::executableFile(
        folder / "probe", "#!/bin/sh\nfd=/proc/$PPID/fd/" + std::to_string(leaked.get()) +
                              "\nfor i in $(seq 100); do [ -e $fd ] || break; sleep 0.05; done\n"
                              "[ -e $fd ] && echo open > \"$1.tmp\" || echo closed > \"$1.tmp\"\n"
                              "mv \"$1.tmp\" \"$1\"\n");
    EXPECT_EQ(DetachedProcess::run(probe.string(), {(folder / "answer").string()}, 60), 0);
    EXPECT_EQ(FileIO::readAll(folder / "answer"), "closed\n");
}
