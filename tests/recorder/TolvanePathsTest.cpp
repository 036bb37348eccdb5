/*
 * Checks where the recorder keeps its files and how it names takes. Support data lives under
 * XDG_DATA_HOME, and takes go in a Tolvane folder inside the music folder that user-dirs.dirs
 * names. A take name is mix-, then the local date and time joined by dashes, then the format's
 * extension. newTakeURL adds -2, -3 and so on until the name is free in the target folder.
 */
#include "recorder/TolvanePaths.h"

#include "fixtures/ScopedVariable.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace tolvane;

namespace {

/** Takes are named in local time; pin the zone for the test. */
struct LocalZone {
    // Sets TZ and calls tzset so the zone applies at once; the destructor unsets TZ and calls
    // tzset again, so later tests see the default zone.
    explicit LocalZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        ::unsetenv("TZ");
        ::tzset();
    }
};

} // namespace

TEST(TolvanePaths, FollowTheXdgFolders) {
    const std::filesystem::path home = std::getenv("HOME");
    EXPECT_EQ(TolvanePaths::support(), std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Tolvane");
    EXPECT_EQ(TolvanePaths::stateFile(), TolvanePaths::support() / "recorder.json");
    EXPECT_EQ(TolvanePaths::lastTakeFile().filename(), "last-take.json");
    EXPECT_EQ(TolvanePaths::takes(), home / "Music" / "Tolvane");

    // XDG_MUSIC_DIR holds a literal $HOME, so takes() must expand it: Musik here becomes
    // HOME/Musik/Tolvane.
    FileIO::writeAtomically(home / ".config/user-dirs.dirs",
                            "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    EXPECT_EQ(TolvanePaths::takes(), home / "Musik" / "Tolvane");
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::support())) << "reading a location creates nothing";
}

TEST(TolvanePaths, TakeNamesUseLocalTimeAndNeverRepeat) {
    LocalZone zone("UTC0");
    const auto at = *Iso8601::parse("2026-03-02T09:05:03Z");
    EXPECT_EQ(TolvanePaths::takeFileName(TakeFormat::wav, at), "mix-2026-03-02_09-05-03.wav");
    EXPECT_EQ(TolvanePaths::takeFileName(TakeFormat::caf, *Iso8601::parse("2026-03-14T00:00:00Z")),
              "mix-2026-03-14_00-00-00.caf");

    std::filesystem::create_directories(TolvanePaths::takes());
    const auto first = TolvanePaths::newTakeURL(TakeFormat::caf, at);
    EXPECT_EQ(first, TolvanePaths::takes() / "mix-2026-03-02_09-05-03.caf");
    std::ofstream(first).put('x');
    // The .caf name now exists, so the next one gets -2. The .wav name is still free because each
    // extension is checked on its own.
    EXPECT_EQ(TolvanePaths::newTakeURL(TakeFormat::caf, at).filename(), "mix-2026-03-02_09-05-03-2.caf");
    EXPECT_EQ(TolvanePaths::newTakeURL(TakeFormat::wav, at).filename(), "mix-2026-03-02_09-05-03.wav");

    // The folder the user chose is the one that must not hold the name yet.
    const auto chosen = std::filesystem::path(std::getenv("HOME")) / "Sets";
    std::filesystem::create_directories(chosen);
    EXPECT_EQ(TolvanePaths::newTakeURL(TakeFormat::caf, at, chosen), chosen / "mix-2026-03-02_09-05-03.caf");
    std::ofstream(chosen / "mix-2026-03-02_09-05-03.caf").put('x');
    // The link points at a file that does not exist, so the free-name check must look at the link
    // itself rather than follow it.
    std::filesystem::create_symlink(chosen / "gone", chosen / "mix-2026-03-02_09-05-03-2.caf");
    EXPECT_EQ(TolvanePaths::newTakeURL(TakeFormat::caf, at, chosen).filename(),
              "mix-2026-03-02_09-05-03-3.caf")
        << "a dangling link takes its name too";
}

TEST(TolvanePaths, TakeNamesFollowTheTimeZone) {
    // In POSIX TZ syntax CET-1 is one hour east of UTC, so 20:05:09 UTC is named 21-05-09.
    LocalZone zone("CET-1");
    EXPECT_EQ(TolvanePaths::takeFileName(TakeFormat::caf, *Iso8601::parse("2026-03-14T20:05:09Z")),
              "mix-2026-03-14_21-05-09.caf");
}

TEST(TolvanePaths, TakeNamesFollowAZoneThatChangesWhileTheProcessRuns) {
    const auto at = *Iso8601::parse("2026-03-14T12:00:00Z");
    // Only the variable changes, as when the system's zone changes under a running application.
    {
        // No tzset is called here, so takeFileName must pick up TZ afresh on each call. JST-9
        // turns 12:00 UTC into 21-00-00, and IST-5:30 turns it into 17-30-00.
        test::ScopedVariable zone("TZ", "JST-9");
        EXPECT_EQ(TolvanePaths::takeFileName(TakeFormat::caf, at), "mix-2026-03-14_21-00-00.caf");
    }
    test::ScopedVariable zone("TZ", "IST-5:30");
    EXPECT_EQ(TolvanePaths::takeFileName(TakeFormat::caf, at), "mix-2026-03-14_17-30-00.caf");
}
