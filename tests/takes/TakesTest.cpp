/*
 * Checks Takes::list and Takes::describe on real files whose modification times are set back by
 * whole days, so their dates and order are known. list filters a folder's direct entries, orders
 * them newest first and can leave out the take being recorded. describe reads length, rate and
 * channels from the header and size and dates from the file system. The last test describes a take
 * while its writer is still adding to it.
 */
#include "takes/Takes.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/FileFacts.h"
#include "platform/files/TakeFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

/**
    The one reading of the clock that every take's date counts from: read per file, takes written
    the same number of days ago on either side of a second's turn got different dates.
*/
std::chrono::system_clock::time_point datesCountFrom() {
    static const auto now = std::chrono::system_clock::now();
    return now;
}

/** A short take whose modification time, and so its creation date, lies `daysAgo` in the past. */
void writeTake(const std::filesystem::path& path, int daysAgo,
               test::AudioFormat format = test::AudioFormat::caf24) {
    // Each take is two channels of a tenth of a second. Access and modification times are set to
    // whole seconds, and a negative daysAgo dates the file in the future.
    test::writeAudio(path, test::noise(2, 4800, 0.5f), 48000, format);
    const auto when = datesCountFrom() - std::chrono::hours(24 * daysAgo);
    const timespec times[2] = {{std::chrono::system_clock::to_time_t(when), 0},
                               {std::chrono::system_clock::to_time_t(when), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> names(const std::vector<Take>& takes) {
    std::vector<std::string> result;
    for (const auto& take : takes)
        result.push_back(take.url.filename().string());
    return result;
}

} // namespace

// Only b.WAV, .e.caf and a.caf are listed, aged 1, 2 and 3 days, so neither an upper-case
// extension nor a leading dot excludes a file. Left out are the two newest files, with other
// extensions, and a file in a subfolder. Text named as a take, an empty file, a folder, a pipe and
// a dangling link are left out as well.
TEST(Takes, ListsTakeFilesNewestFirstAndSkipsTheRest) {
    const auto folder = test::freshFolder();
    writeTake(folder / "a.caf", 3);
    writeTake(folder / "b.WAV", 1, test::AudioFormat::wav24);
    writeTake(folder / ".e.caf", 2);
    writeTake(folder / "c.aiff", 0);
    writeTake(folder / "d.m4a", 0);
    std::filesystem::create_directory(folder / "Copies");
    writeTake(folder / "Copies" / "copy.wav", 0, test::AudioFormat::wav24);
    std::ofstream(folder / "notes.caf") << "text, not audio";
    std::ofstream(folder / "empty.wav").flush();
    std::filesystem::create_directory(folder / "folder.caf");
    ASSERT_EQ(::mkfifo((folder / "pipe.caf").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "gone.caf", folder / "dangling.wav");

    EXPECT_EQ(names(Takes::list(folder)), (std::vector<std::string>{"b.WAV", ".e.caf", "a.caf"}));
}

// Equal dates must keep the directory's order, so the sort by date has to be stable.
TEST(Takes, EqualCreationDatesKeepTheDirectoryOrder) {
    const auto folder = test::freshFolder();
    for (const char* name : {"mix-1.caf", "mix-2.caf", "mix-3.caf", "mix-4.caf"})
        writeTake(folder / name, 5);
    std::vector<std::string> directoryOrder;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        directoryOrder.push_back(entry.path().filename().string());

    EXPECT_EQ(names(Takes::list(folder)), directoryOrder);
}

TEST(Takes, ExcludesTheTakeBeingRecordedByItsNormalLocation) {
    const auto folder = test::freshFolder();
    writeTake(folder / "mix.caf", 1);
    writeTake(folder / "older.caf", 2);
    std::filesystem::create_directory(folder / "sub");

    // The recording's path is compared after normalizing, so paths through "." or "sub/.." still
    // exclude mix.caf. A path to no listed file excludes nothing.
    EXPECT_EQ(names(Takes::list(folder, folder / "." / "mix.caf")), std::vector<std::string>{"older.caf"});
    EXPECT_EQ(names(Takes::list(folder / "sub" / "..", folder / "mix.caf")),
              std::vector<std::string>{"older.caf"});
    EXPECT_EQ(Takes::list(folder, folder / "other.caf").size(), 2u);
}

TEST(Takes, FolderThatCannotBeListedGivesNoTakes) {
    const auto folder = test::freshFolder();
    writeTake(folder / "take.caf", 1);
    std::filesystem::create_symlink(folder / "gone", folder / "dangling");

    for (const auto& notAFolder : {folder / "missing", folder / "take.caf", folder / "dangling"})
        EXPECT_TRUE(Takes::list(notAFolder).empty()) << notAFolder;
}

// 22050 frames at 44.1 kHz give 0.5 s. name is the file name without its extension. A missing file
// gives no take.
TEST(Takes, DescribesFromTheHeaderAndTheFileSystem) {
    const auto folder = test::freshFolder();
    const auto path = folder / "mix-2026-03-14_21-05-09.caf";
    test::writeAudio(path, test::noise(2, 22050, 0.5f), 44100, test::AudioFormat::caf24);

    const auto take = Takes::describe(path);
    ASSERT_TRUE(take);
    EXPECT_EQ(take->url, path);
    EXPECT_EQ(take->id(), path);
    EXPECT_EQ(take->name(), "mix-2026-03-14_21-05-09");
    EXPECT_EQ(take->bytes, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    EXPECT_DOUBLE_EQ(take->seconds, 0.5);
    EXPECT_EQ(take->sampleRate, 44100);
    EXPECT_EQ(take->channels, 2);
    EXPECT_LE(std::chrono::abs(take->created - std::chrono::system_clock::now()), 60s);
    EXPECT_FALSE(Takes::describe(folder / "missing.caf"));
}

// Rewriting with a 30-day-old modification time must date the take at least 29 days back. With a
// modification time ahead, the birth time must win. A creation time over a minute past birth means
// no birth time is kept, so that check is skipped.
TEST(Takes, CreationDateIsTheEarlierOfBirthAndModification) {
    const auto folder = test::freshFolder();
    const auto path = folder / "take.caf";
    writeTake(path, 0);
    const auto born = std::chrono::system_clock::now();

    // A copy keeps an older modification time: that is when the take was made.
    writeTake(path, 30);
    EXPECT_LE(Takes::describe(path)->created, born - std::chrono::hours(24 * 29));

    // A modification time in the future does not make the take newer than its birth.
    writeTake(path, -30);
    if (FileFacts::of(path).created > born + 60s)
        GTEST_SKIP() << "this file system keeps no birth times";
    EXPECT_LE(std::chrono::abs(Takes::describe(path)->created - born), 60s);
}

TEST(Takes, FileNamesNeedNotBeText) {
    const auto folder = test::freshFolder();
    const std::filesystem::path path = folder / "mix-\xff\xfe.caf";
    writeTake(path, 1);

    const auto takes = Takes::list(folder);
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].url, path);
    EXPECT_EQ(takes[0].name(), "mix-\xff\xfe");
}

// Ten writes of 4800 frames make one second at 48 kHz. Polling every 20 ms for up to five seconds
// accepts any length up to that second, and after close the length is exactly one second.
TEST(Takes, TakeStillBeingRecordedIsListedWithWhatItsHeaderSaysSoFar) {
    const auto path = test::freshFolder() / "recording.caf";
    TakeFileWriter writer(path, TakeFormat::caf, 2, 48000, 4800);
    std::vector<float> frames(2 * 4800, 0.25f);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(writer.write(frames.data(), 4800));

    // The writer brings the header up to date within a second; wait for it as a reader would.
    std::optional<Take> take;
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
        take = Takes::describe(path);
        if (take && take->seconds > 0)
            break;
    }
    ASSERT_TRUE(take);
    EXPECT_GT(take->seconds, 0);
    EXPECT_LE(take->seconds, 1.0);
    EXPECT_EQ(take->channels, 2);
    writer.close();
    EXPECT_DOUBLE_EQ(Takes::describe(path)->seconds, 1.0);
}
