// Every file of the user's folders that the application reads before its first window: the
// preferences, the source memory, the DJ programs' list, the music folder's setting, the recorder's
// state files and the login item. A pipe, a device or a giant file at any of them must end the
// read at once with the same answer as no file, or the window never appears.

#include "fixtures/DamagedFiles.h"
#include "fixtures/TestEnvironment.h"
#include "model/StandardPreferences.h"
#include "model/adapters/FileSourceMemoryStore.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/files/XdgFolders.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "sources/KnownDJApps.h"
#include "sources/SourceMemory.h"
#include "support/FileIO.h"
#include "support/PreferencesFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace tolvane;

namespace {

struct StartupFile {
    const char* name;
    std::function<std::filesystem::path()> path;
    std::size_t largest;             ///< the reader's cap: one byte more and the file counts as absent
    std::function<void()> writeGood; ///< a file the reader takes, through its own writer where it has one
    std::function<bool()> readsGood; ///< false when the read fell back to what no file gives
};

RecorderState someState() {
    return RecorderState(4242, "/t/mix.caf", "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf,
                         std::chrono::system_clock::now());
}

const std::vector<StartupFile>& startupFiles() {
    static const std::vector<StartupFile> files{
        {"preferences.json", StandardPreferences::file, 16 << 20,
         [] { PreferencesFile(StandardPreferences::file()).set("djName", PreferenceValue("DJ Ana")); },
         [] { return PreferencesFile(StandardPreferences::file()).object("djName").has_value(); }},
        {"sources.json", SourceMemory::file, 4 << 20,
         [] {
             SourceMemory memory;
             memory.rememberRate(48000, SourceRef::device("hw:1"));
             FileSourceMemoryStore().save(memory);
         },
         [] { return FileSourceMemoryStore().load() != SourceMemory{}; }},
        {"dj-apps.json", KnownDJApps::userFile, 1 << 20,
         [] { FileIO::writeAtomically(KnownDJApps::userFile(), R"(["org.example."])"); },
         [] { return KnownDJApps::prefixes().back() == "org.example."; }},
        {"user-dirs.dirs", [] { return XdgFolders::configHome() / "user-dirs.dirs"; }, 64 << 10,
         [] {
             FileIO::writeAtomically(XdgFolders::configHome() / "user-dirs.dirs",
                                     "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
         },
         [] { return XdgFolders::music() == XdgFolders::home() / "Musik"; }},
        {"recorder.json", TolvanePaths::stateFile, 1 << 20,
         [] { RecorderStateStore::write(someState(), TolvanePaths::stateFile()); },
         [] { return RecorderStateStore::read(TolvanePaths::stateFile()).has_value(); }},
        {"last-take.json", TolvanePaths::lastTakeFile, 1 << 20,
         [] { RecorderStateStore::write(someState(), TolvanePaths::lastTakeFile()); },
         [] { return RecorderStateStore::read(TolvanePaths::lastTakeFile()).has_value(); }},
        {"autostart entry", [] { return AutostartEntry().file(); }, 64 << 10,
         [] { AutostartEntry().install(test::executableFile(XdgFolders::home() / "Applications/Tolvane")); },
         [] { return AutostartEntry().status() != AutostartEntry::Status::notRegistered; }},
    };
    return files;
}

/** The good file padded with blank lines, which every one of these formats skips, to `bytes`. */
void padTo(const std::filesystem::path& path, std::size_t bytes) {
    auto text = FileIO::readSmallFile(path, bytes).value_or("");
    ASSERT_LE(text.size(), bytes);
    text.append(bytes - text.size(), '\n');
    FileIO::writeAtomically(path, text);
}

} // namespace

TEST(StartupFiles, APlantedOrGiantFileReadsAsNoFileWithoutHoldingUpTheStart) {
    for (const auto& file : startupFiles()) {
        SCOPED_TRACE(file.name);
        const auto path = file.path();
        std::filesystem::create_directories(path.parent_path());

        file.writeGood();
        ASSERT_TRUE(file.readsGood()) << "the row's reader reads the row's file";
        padTo(path, file.largest);
        EXPECT_TRUE(file.readsGood()) << "a file of exactly the largest size is read";
        padTo(path, file.largest + 1);
        EXPECT_FALSE(file.readsGood()) << "one byte more";

        for (const auto& planted : test::damagedFiles()) {
            std::filesystem::remove(path);
            planted.plant(path);
            EXPECT_FALSE(file.readsGood()) << planted.what;
        }
        std::filesystem::remove(path);
        EXPECT_FALSE(file.readsGood()) << "no file";
    }
}
