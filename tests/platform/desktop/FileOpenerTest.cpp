#include "platform/desktop/FileOpener.h"

#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "platform/desktop/FileUri.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace tolvane;

// Tests that FileOpener::openAndWait uses "gio open" when gio is on PATH and falls back to
// xdg-open otherwise. It reports which tool ran and the tool's exit status, passes the file's
// address, and throws std::system_error when neither tool exists.
TEST(FileOpener, OpensThroughGioWhereItIsInstalledElseThroughXdgOpen) {
    const auto take = test::fileWith("caff", "Mix 1.caf");
    const auto bin = test::freshFolder("bin");
    const auto said = test::freshFolder("said");
    // PATH holds only the fresh folder, so only the fake tools below can be found.
    const test::ScopedVariable path("PATH", bin.string());
    // Each keeps its arguments, one a line, and answers as when no application takes the file.
    for (const auto& [tool, status] : {std::pair{"gio", 2}, std::pair{"xdg-open", 3}})
        test::executableFile(bin / tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (said / tool).string() +
                                             "'\nexit " + std::to_string(status) + "\n");
    // Both tools are expected to receive the file's address, as made by FileUri, rather than the
    // plain path.
    const auto address = FileUri::of(take);

    auto outcome = FileOpener::openAndWait(take, 60);
    EXPECT_EQ(outcome.tool, "gio open");
    // A non-zero exit from the tool is returned as the status, not thrown.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(FileIO::readAll(said / "gio"), "open\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(said / "xdg-open"));

    std::filesystem::remove(bin / "gio");
    outcome = FileOpener::openAndWait(take, 60);
    EXPECT_EQ(outcome.tool, "xdg-open");
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(FileIO::readAll(said / "xdg-open"), address + "\n");

    std::filesystem::remove(bin / "xdg-open");
    EXPECT_THROW(FileOpener::openAndWait(take, 60), std::system_error);
}
