/*
 * Tests SampleTakes, which plans and writes synthetic two-channel CAF takes at 1000 frames per
 * second. layout turns a plan into tracks and per-second levels. write creates the folder and one
 * file per plan, named and dated by the plan's wall-clock start in a time zone. clippedRanges
 * gives the frames driven to full scale. The helpers read back file times and samples, so each
 * test checks the bytes on disk rather than the layout alone; the failure tests check which
 * CaptureError text each refused write gives and what stays on disk afterwards.
 */
#include "takes/SampleTakes.h"

#include "capture/CaptureError.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <sys/stat.h>

using namespace tolvane;

namespace {

using Plan = SampleTakes::Plan;
using Track = SampleTakes::Track;
using Breakdown = std::optional<std::pair<std::int64_t, std::int64_t>>;

// Expected file names of the three standard plans, in the order write returns them; each is the
// plan's start as year-month-day_hour-minute-second.
const char* const standardNames[] = {"mix-2026-09-25_22-10-04.caf", "mix-2026-09-23_20-35-41.caf",
                                     "mix-2026-09-19_21-05-17.caf"};

// Dereferences the lookup unchecked, so tests may only pass zone identifiers the platform knows.
TimeZone zone(const char* identifier) {
    return *TimeZone::named(identifier);
}

// Reads the modification time at nanosecond precision from st_mtim, so a file dated to a
// whole-second start compares exactly; a failing stat is reported but still returns the zeroed
// time.
SystemTime modified(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return SystemTime(std::chrono::seconds(info.st_mtim.tv_sec) +
                      std::chrono::nanoseconds(info.st_mtim.tv_nsec));
}

/** The frames of a read-back take at full scale: where the take clipped. */
std::vector<long> fullScaleFrames(const test::TakeReadBack& take) {
    // Only the left channel is scanned, which is enough because the takes carry identical
    // channels; a 16-bit full-scale sample reads back as 32767/32768, just under 1.0, hence the
    // 0.999 threshold.
    std::vector<long> frames;
    const auto left = take.channel(0);
    for (std::size_t f = 0; f < left.size(); ++f)
        if (std::fabs(left[f]) >= 0.999f)
            frames.push_back(static_cast<long>(f));
    return frames;
}

// Reads four bytes at `at` as a big-endian value, the byte order of CAF header fields; bytes 00 00
// 00 02 give 2. The caller must keep at + 4 within the string.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

TEST(SampleTakes, StandardPlansLayTheirTracksOut) {
    const auto& plans = SampleTakes::standard();
    ASSERT_EQ(plans.size(), 3u);
    // Each plan is its wall-clock start, its length in seconds, then two further values; the third
    // is 3 only in the plan whose take clips at three places.
    EXPECT_EQ(plans[0], (Plan{{2026, 9, 25, 22, 10, 4}, 3734, 0, 11}));
    EXPECT_EQ(plans[1], (Plan{{2026, 9, 23, 20, 35, 41}, 2890, 3, 23}));
    EXPECT_EQ(plans[2], (Plan{{2026, 9, 19, 21, 5, 17}, 1865, 0, 37}));
    EXPECT_EQ(SampleTakes::rate, 1000.0);

    // Expected tracks per plan: start and length in seconds, the optional breakdown pair and the
    // gap after the track. A gap of -1 marks a row whose breakdown and gap are left unchecked, as
    // for track 2 of plan 1.
    const struct {
        std::size_t plan;
        std::size_t track;
        std::int64_t start;
        std::int64_t length;
        Breakdown breakdown;
        std::int64_t gap;
    } tracks[] = {
        {0, 0, 0, 157, std::nullopt, 25},     {0, 1, 182, 137, std::nullopt, 34},
        {1, 0, 0, 229, std::pair{47, 2}, 26}, {1, 1, 255, 154, std::nullopt, 0},
        {1, 2, 409, 224, std::nullopt, -1},   {2, 0, 0, 213, std::pair{180, 4}, 0},
        {2, 1, 213, 199, std::nullopt, 38},
    };
    for (const auto& t : tracks) {
        const auto layout = SampleTakes::layout(plans[t.plan]);
        ASSERT_GT(layout.tracks.size(), t.track);
        const auto& track = layout.tracks[t.track];
        EXPECT_EQ(track.start, t.start) << t.plan << "/" << t.track;
        EXPECT_EQ(track.length, t.length) << t.plan << "/" << t.track;
        if (t.gap >= 0) {
            EXPECT_EQ(track.breakdown, t.breakdown) << t.plan << "/" << t.track;
            EXPECT_EQ(track.gap, t.gap) << t.plan << "/" << t.track;
        }
    }
    // Compared exactly with 0.56, so the layout must produce that clamped value without rounding
    // drift.
    EXPECT_EQ(SampleTakes::layout(plans[1]).tracks[2].base, 0.56) << "held at the lower limit";

    // Per-second levels are the laid-out values under a fade: times 0.3 at the first second, 0.15
    // at the last, and unchanged at the middle second.
    for (const auto& plan : plans) {
        const auto layout = SampleTakes::layout(plan);
        const auto seconds = static_cast<std::size_t>(plan.seconds);
        ASSERT_EQ(layout.levels.size(), seconds);
        EXPECT_DOUBLE_EQ(layout.levels.front(), 0.3 * layout.laidOut.front());
        EXPECT_DOUBLE_EQ(layout.levels.back(), 0.15 * layout.laidOut.back());
        EXPECT_EQ(layout.levels[seconds / 2], layout.laidOut[seconds / 2]) << "no fade in the middle";
        // The tracks cover the take without holes: each begins where the last one's gap ends.
        std::int64_t next = 0;
        for (const auto& track : layout.tracks) {
            EXPECT_EQ(track.start, next);
            EXPECT_GE(track.length, 120);
            EXPECT_LE(track.length, 239);
            next = track.start + track.length + track.gap;
        }
        // The chain of tracks may run past the take's end, but must at least reach it.
        EXPECT_GE(next, plan.seconds);
        // Every level stays strictly between 0 and 0.85, so no second is silenced by the fades.
        for (const double level : layout.levels) {
            EXPECT_GT(level, 0);
            EXPECT_LT(level, 0.85);
        }
    }

    // A take shorter than two minutes fades out over its whole length, on top of the fade-in.
    const auto shortTake = SampleTakes::layout(Plan{{2026, 1, 1, 0, 0, 0}, 60, 0, 5});
    // For a 60-second take the first second gets the fade-in's 0.3 times a fade-out factor of 0.5,
    // whereas a long take's first second gets 0.3 alone.
    EXPECT_DOUBLE_EQ(shortTake.levels[0], shortTake.laidOut[0] * 0.3 * 0.5);
    // At second 59 the fade-in factor is 59 × 0.7 / 90 + 0.3 ≈ 0.759, multiplied by the fade-out's
    // final 0.15.
    EXPECT_DOUBLE_EQ(shortTake.levels[59], shortTake.laidOut[59] * (59 * 0.7 / 90 + 0.3) * 0.15);
    // A zero or negative length yields no levels instead of failing.
    EXPECT_TRUE(SampleTakes::layout(Plan{{2026, 1, 1, 0, 0, 0}, 0, 0, 5}).levels.empty());
    EXPECT_TRUE(SampleTakes::layout(Plan{{2026, 1, 1, 0, 0, 0}, -5, 0, 5}).levels.empty());
}

TEST(SampleTakes, WritesTheStandardTakesNamedAndDatedInTheZone) {
    // UTC, zones ahead and behind it, and one with a 45-minute offset: the name keeps the
    // wall-clock start while the file time shifts with the zone.
    for (const char* name : {"UTC", "Asia/Tokyo", "America/Los_Angeles", "Pacific/Chatham"}) {
        // A nested folder whose name has a space must be created by write itself.
        const auto folder = test::freshFolder() / "deep" / "sample takes";
        const auto written = SampleTakes::write(SampleTakes::standard(), folder, zone(name));
        ASSERT_EQ(written.size(), 3u) << name;
        const Calendar calendar(zone(name));
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i], folder / standardNames[i]) << name;
            // The file time is the plan's wall-clock start read in that zone through Calendar.
            EXPECT_EQ(modified(written[i]), calendar.date(SampleTakes::standard()[i].start)) << name;
        }
    }
    const auto utc = SampleTakes::write({SampleTakes::standard()[0]}, test::freshFolder(), TimeZone::utc());
    EXPECT_EQ(modified(utc[0]), *Iso8601::parse("2026-09-25T22:10:04Z"));
    const auto tokyo =
        SampleTakes::write({SampleTakes::standard()[0]}, test::freshFolder(), zone("Asia/Tokyo"));
    // 22:10:04 in Tokyo, nine hours ahead of UTC, is 13:10:04Z.
    EXPECT_EQ(modified(tokyo[0]), *Iso8601::parse("2026-09-25T13:10:04Z"));

    // A wall-clock start that the zone skips is named by the time it becomes.
    const auto skipped = SampleTakes::write({Plan{{2026, 3, 29, 2, 30, 0}, 1, 0, 1}}, test::freshFolder(),
                                            zone("Europe/Berlin"));
    // Berlin moves its clocks from 02:00 to 03:00 on 29 March 2026, so 02:30 does not exist; the
    // take is named 03:30 summer time, which is 01:30Z.
    EXPECT_EQ(skipped[0].filename(), "mix-2026-03-29_03-30-00.caf");
    EXPECT_EQ(modified(skipped[0]), *Iso8601::parse("2026-03-29T01:30:00Z"));
}

TEST(SampleTakes, FileFormatAndSamples) {
    const auto folder = test::freshFolder();
    // 120 seconds at 1000 frames per second with three planned clip places: 120000 frames.
    const auto written =
        SampleTakes::write({Plan{{2026, 9, 23, 20, 35, 41}, 120, 3, 23}}, folder, TimeZone::utc());
    const auto bytes = *FileIO::readAll(written[0]);

    // The CAF description: 1000 Hz linear PCM, little-endian integers, 2 × 16 bits packed in 4 bytes.
    ASSERT_GT(bytes.size(), 44u);
    // The CAF file header is the 'caff' tag plus version and flags; the first chunk's type follows
    // at byte 8 and its 8-byte size at 12, so the description fields begin at byte 20.
    EXPECT_EQ(bytes.substr(0, 4), "caff");
    EXPECT_EQ(bytes.substr(8, 4), "desc");
    // The sample rate is a big-endian IEEE double at bytes 20–27, assembled from its two halves
    // and reinterpreted bit for bit.
    const std::uint64_t rateBits =
        static_cast<std::uint64_t>(bigEndian32(bytes, 20)) << 32 | bigEndian32(bytes, 24);
    EXPECT_EQ(std::bit_cast<double>(rateBits), 1000.0);
    EXPECT_EQ(bytes.substr(28, 4), "lpcm");
    // Flag 2 is the CAF little-endian flag; with no float flag set, the samples are integers.
    EXPECT_EQ(bigEndian32(bytes, 32), 2u) << "little-endian integers";
    EXPECT_EQ(bigEndian32(bytes, 36), 4u) << "bytes per packet";
    EXPECT_EQ(bigEndian32(bytes, 40), 1u) << "frames per packet";
    EXPECT_EQ(bigEndian32(bytes, 44), 2u) << "channels";
    EXPECT_EQ(bigEndian32(bytes, 48), 16u) << "bits";

    const auto take = test::readTake(written[0]);
    EXPECT_EQ(take.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
    EXPECT_EQ(take.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(take.sampleRate, 1000);
    EXPECT_EQ(take.channels, 2);
    EXPECT_EQ(take.frames, 120000);
    // Identical channels are what lets fullScaleFrames scan only the left one.
    EXPECT_EQ(take.channel(0), take.channel(1));

    // Full scale only at the three planned places (120000 frames: half-width 50, at the middle
    // frames of parts 132, 294 and 456 of 600); everything else stays below 0.9.
    const auto clipped = fullScaleFrames(take);
    std::set<long> places;
    for (const long frame : clipped) {
        // Maps a frame to one of 600 equal parts of 200 frames; frame 26500 lies in part 132.
        const long part = frame * 600 / 120000;
        places.insert(part);
        // Within each second, clipped frames fall only where the offset leaves 0, 1 or 2 modulo 7.
        EXPECT_TRUE(frame % 1000 % 7 < 3) << frame;
    }
    EXPECT_EQ(places, (std::set<long>{132, 294, 456}));
    // Each range is the middle of its part ± 50: part 132 spans 26400–26599, its middle 26500
    // gives 26450–26550, and parts 294 and 456 are centred on 58900 and 91300.
    EXPECT_EQ(
        SampleTakes::clippedRanges(Plan{{}, 120, 3, 23}),
        (std::vector<std::pair<std::int64_t, std::int64_t>>{{26450, 26550}, {58850, 58950}, {91250, 91350}}));
    float loudest = 0;
    const auto left = take.channel(0);
    // Every frame outside the clipped set must stay below 0.9, keeping a margin between ordinary
    // peaks and clipping.
    for (std::size_t f = 0; f < left.size(); ++f)
        if (std::ranges::find(clipped, static_cast<long>(f)) == clipped.end())
            loudest = std::max(loudest, std::fabs(left[f]));
    EXPECT_LT(loudest, 0.9f);
}

TEST(SampleTakes, PlannedClipsOfTheStandardTakes) {
    const auto folder = test::freshFolder();
    const auto written = SampleTakes::write(SampleTakes::standard(), folder, TimeZone::utc());
    // The second standard plan: 2890 seconds with three clip places.
    const auto second = fullScaleFrames(test::readTake(written[1]));
    // 646 frames in each of two channels make 1292 full-scale samples.
    EXPECT_EQ(second.size(), 646u) << "1292 clipped samples in two channels";
    std::set<long> slices;
    for (const long frame : second)
        slices.insert(frame * 600 / 2890000);
    EXPECT_EQ(slices, (std::set<long>{132, 294, 456}));
    EXPECT_TRUE(fullScaleFrames(test::readTake(written[0])).empty());
    EXPECT_TRUE(fullScaleFrames(test::readTake(written[2])).empty());

    // Places from the fourth on lie past the end of the take.
    const auto many = SampleTakes::write({Plan{{2026, 1, 1, 0, 0, 0}, 30, 7, 3}}, folder, TimeZone::utc());
    std::set<long> places;
    for (const long frame : fullScaleFrames(test::readTake(many[0])))
        places.insert(frame * 600 / 30000);
    EXPECT_EQ(places, (std::set<long>{132, 294, 456}));
}

TEST(SampleTakes, EdgePlansAndRewriting) {
    const auto folder = test::freshFolder() / "new";
    // An empty list writes nothing but still creates the missing folder.
    EXPECT_TRUE(SampleTakes::write({}, folder, TimeZone::utc()).empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // A zero-length take still becomes a readable CAF with no frames, dated to its start.
    const Plan empty{{2026, 2, 1, 8, 0, 0}, 0, 2, 9};
    const auto none = SampleTakes::write({empty}, folder, TimeZone::utc());
    EXPECT_EQ(test::readTake(none[0]).frames, 0);
    EXPECT_EQ(modified(none[0]), *Iso8601::parse("2026-02-01T08:00:00Z"));
    const auto negative =
        SampleTakes::write({Plan{{2026, 2, 1, 9, 0, 0}, -10, -3, 9}}, folder, TimeZone::utc());
    EXPECT_EQ(test::readTake(negative[0]).frames, 0);

    // The same plans give the same bytes, and replace whatever had the name.
    const auto first = SampleTakes::write(SampleTakes::standard(), folder, TimeZone::utc());
    std::vector<std::string> contents;
    for (const auto& file : first)
        contents.push_back(*FileIO::readAll(file));
    // Replaces one take with unrelated bytes of a different size, so the rewrite below must
    // replace it entirely.
    FileIO::writeAtomically(first[1], std::string(10'000'000, 'x'));
    const auto again = SampleTakes::write(SampleTakes::standard(), folder, TimeZone::utc());
    // The same plans return the same paths in the same order.
    ASSERT_EQ(again, first);
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_TRUE(FileIO::readAll(again[i]) == contents[i]) << again[i];
    // 4000 bytes of samples per second, and a header.
    EXPECT_GT(contents[0].size(), 3734u * 4000);
    EXPECT_LE(contents[0].size(), 3734u * 4000 + 4096);
}

TEST(SampleTakes, Failures) {
    const auto folder = test::freshFolder();
    const Plan good{{2026, 5, 1, 12, 0, 0}, 2, 0, 1};
    // Year 3000 lies beyond the calendar, so no date can be made for it.
    const Plan late{{3000, 1, 1, 0, 0, 0}, 2, 0, 1};
    try {
        // The good plan is written before the late one fails, and its file stays.
        SampleTakes::write({good, late}, folder, TimeZone::utc());
        FAIL() << "a date beyond the calendar";
    } catch (const CaptureError& error) {
        EXPECT_STREQ(error.what(), "the sample take has no valid date");
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "mix-2026-05-01_12-00-00.caf")) << "earlier takes stay";

    // A directory at the take's name makes creating the file fail with the system's EISDIR text.
    std::filesystem::create_directory(folder / "mix-2026-05-02_12-00-00.caf");
    try {
        SampleTakes::write({Plan{{2026, 5, 2, 12, 0, 0}, 2, 0, 1}}, folder, TimeZone::utc());
        FAIL() << "a folder in the take's place";
    } catch (const CaptureError& error) {
        EXPECT_STREQ(error.what(), "cannot create mix-2026-05-02_12-00-00.caf: Is a directory");
    }

    {
        // The limit, held only for this block, makes the 60-second take (240,000 bytes of samples)
        // fail partway through writing.
        const test::FileSizeLimit limit(100'000);
        try {
            SampleTakes::write({Plan{{2026, 5, 3, 12, 0, 0}, 60, 0, 1}}, folder, TimeZone::utc());
            FAIL() << "the disk refuses";
        } catch (const CaptureError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("write error in mix-2026-05-03_12-00-00.caf: "))
                << error.what();
        }
    }
    // The partly written file is left in place rather than removed.
    EXPECT_TRUE(std::filesystem::exists(folder / "mix-2026-05-03_12-00-00.caf")) << "kept as far as written";

    FileIO::writeAtomically(folder / "plain", "a file");
    // A plain file where a parent folder must go surfaces as std::filesystem's own error, not
    // CaptureError.
    EXPECT_THROW(SampleTakes::write({good}, folder / "plain" / "takes", TimeZone::utc()),
                 std::filesystem::filesystem_error);
}

// In a folder other users write to, a name may hold someone's link to a file of the user's, or a
// pipe that nobody reads.
TEST(SampleTakes, NeitherWritesThroughALinkNorWaitsOnAPipeAtATakesName) {
    const auto folder = test::freshFolder();
    const auto own = test::fileWith("the user's own file");
    const auto linked = folder / "mix-2026-05-04_12-00-00.caf";
    // A symlink at the take's name, pointing at a file elsewhere.
    std::filesystem::create_symlink(own, linked);
    const auto written = SampleTakes::write({Plan{{2026, 5, 4, 12, 0, 0}, 1, 0, 1}}, folder, TimeZone::utc());
    // write returns the link's path, but what ends up there is a new regular file, and the link's
    // target is untouched.
    EXPECT_EQ(written, std::vector{linked});
    EXPECT_TRUE(FileIO::readAll(own) == "the user's own file") << "the link was written through";
    // symlink_status does not follow links, so this shows the link itself was replaced.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(linked)));
    EXPECT_EQ(test::readTake(linked).frames, 1000);
    EXPECT_EQ(modified(linked), *Iso8601::parse("2026-05-04T12:00:00Z"));

    const auto piped = folder / "mix-2026-05-05_12-00-00.caf";
    // A FIFO at the name: opening it for writing would block with no reader, so write must refuse
    // it.
    ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);
    try {
        SampleTakes::write({Plan{{2026, 5, 5, 12, 0, 0}, 1, 0, 1}}, folder, TimeZone::utc());
        FAIL() << "a pipe in the take's place";
    } catch (const CaptureError& error) {
        EXPECT_STREQ(error.what(), "cannot create mix-2026-05-05_12-00-00.caf: it is not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(piped));
    // Counting entries shows write left nothing beside the replaced link and the FIFO, not even a
    // temporary file.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 2u) << "nothing written beside";
}
