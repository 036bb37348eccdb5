/*
 * Tests FrameRing and TakeFileWriter. For the ring it checks whole-or-nothing pushes and ordered
 * reads across the wrap. For the writer it checks 24-bit CAF and WAV output, clipping, refusal to
 * overwrite, the failed-write count, the size limit, order under back-pressure and the release of
 * descriptors. Files are read back through libsndfile with fixture helpers and compared sample by
 * sample within two 24-bit steps. One test spawns a helper program, kills it mid-take and checks
 * the file it leaves behind.
 */
#include "platform/files/TakeFileWriter.h"

#include "fixtures/FileSizeLimit.h"
#include "fixtures/TakePattern.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvane {
namespace {

// Values run from -1000/1024 to 1000/1024 in steps of 1/1024 and repeat every 2001 samples, so
// they stay within full scale and are exact in 24 bits.
std::vector<float> ramp(std::size_t frames, int channels) {
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(static_cast<int>(i % 2001) - 1000) / 1024.0f;
    return samples;
}

// 24-bit quantisation step, with room for rounding.
constexpr float tolerance = 2.0f / (1 << 23);

TEST(FrameRing, RefusesWhatDoesNotFitWholeAndKeepsOrderAcrossTheWrap) {
    // Two channels with room for 8 frames. After six frames only two are free, so a push of three
    // is refused. Releasing five leaves one frame queued and seven free, and the next six frames
    // then wrap round the end.
    FrameRing ring(2, 8);
    const std::vector<float> six = ramp(6, 2);
    ASSERT_TRUE(ring.push(six.data(), 6));
    EXPECT_FALSE(ring.push(six.data(), 3)) << "only two frames are free";
    EXPECT_EQ(ring.queuedFrames(), 6u);
    ring.release(5);
    ASSERT_TRUE(ring.push(six.data(), 6)); // wraps round the end

    std::vector<float> out;
    // readable gives one contiguous span at a time, so a read across the wrap takes more than one
    // span. The loop stops at an empty span.
    for (FrameRing::Span span = ring.readable(); span.frames > 0; span = ring.readable()) {
        out.insert(out.end(), span.samples, span.samples + span.frames * 2);
        ring.release(span.frames);
    }
    // The one frame left from the first push, its last two samples, comes first, followed by all
    // six frames of the second push.
    std::vector<float> expected(six.end() - 2, six.end());
    expected.insert(expected.end(), six.begin(), six.end());
    EXPECT_EQ(out, expected);
}

/** A take format and the container type libsndfile reads back from its files. */
struct Container {
    TakeFormat format;
    int majorFormat;

    friend void PrintTo(const Container& container, std::ostream* out) { *out << toString(container.format); }
};

class TakeFileWriterFormats : public testing::TestWithParam<Container> {};

TEST_P(TakeFileWriterFormats, WritesTwentyFourBitFramesThatReadBackUnchanged) {
    const auto [format, majorFormat] = GetParam();
    const auto path = test::freshFolder() / "take";

    const std::vector<float> samples = ramp(30000, 2);
    {
        TakeFileWriter writer(path, format, 2, 44100, 7500);
        for (std::size_t at = 0; at < 30000; at += 7500)
            ASSERT_TRUE(writer.write(samples.data() + at * 2, 7500));
        writer.close();
        EXPECT_EQ(writer.failedWrites(), 0);
    }
    const auto file = test::readTake(path);
    // The mask keeps only the container type and the sample encoding, so the file must be the
    // expected container holding 24-bit PCM.
    EXPECT_EQ(file.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), majorFormat | SF_FORMAT_PCM_24);
    EXPECT_EQ(file.channels, 2);
    EXPECT_EQ(file.sampleRate, 44100);
    ASSERT_EQ(file.samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(file.samples[i], samples[i], tolerance) << "sample " << i;
    EXPECT_EQ(TakeFileWriter::frameCount(path), 30000);
}

TEST_P(TakeFileWriterFormats, ClipsSamplesBeyondFullScaleInsteadOfWrappingThem) {
    const auto path = test::freshFolder() / "take";
    const std::vector<float> samples{1.5f, -3.0f, 1.0f, -1.0f, 0.999f, -100.0f};
    {
        TakeFileWriter writer(path, GetParam().format, 1, 48000, 6);
        ASSERT_TRUE(writer.write(samples.data(), static_cast<std::int64_t>(samples.size())));
    }
    const auto file = test::readTake(path);
    // Values beyond ±1 come back as full scale and 0.999 is left as it is. -1 is exact in 24 bits,
    // while +1 comes back as the largest code, which lies within tolerance of 1.
    const std::vector<float> expected{1.0f, -1.0f, 1.0f, -1.0f, 0.999f, -1.0f};
    ASSERT_EQ(file.samples.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(file.samples[i], expected[i], tolerance) << "sample " << i;
}

// A killed process leaves a file that reads back with all but about its last second.
TEST_P(TakeFileWriterFormats, TakeOfAKilledProcessReadsBackUpToAboutItsLastSecond) {
    namespace pattern = test::takePattern;
    const auto path = test::freshFolder() / "take";
    const std::string program = (test::binaryDir() / "bin" / "tolvane-take-writer-child").string();
    const std::string format(toString(GetParam().format));

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the child does not inherit the
    // read end. The parent then closes its own copy of the write end, so fscanf sees end of file
    // if the child exits early.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                            const_cast<char*>(format.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Kill it mid-take, once it has handed over two and a half seconds.
    FILE* lines = ::fdopen(out[0], "r");
    long handedOver = 0;
    // Keeps the last number read. The loop stops once it reaches 2.5 seconds of frames or the
    // output ends, and the assertions after the kill tell the two apart.
    while (handedOver < pattern::rate * 5 / 2 && std::fscanf(lines, "%ld", &handedOver) == 1) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::fclose(lines);
    // The child must have died from the signal. A normal exit means it finished or failed before
    // the take could be cut short.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with status " << status;
    ASSERT_GE(handedOver, pattern::rate * 5 / 2);

    const auto file = test::readTake(path);
    // Up to 1.5 seconds of the frames handed over may be missing, and every frame the file does
    // hold must match the pattern within tolerance.
    EXPECT_GE(file.frames, handedOver - pattern::rate * 3 / 2);
    ASSERT_EQ(file.channels, pattern::channels);
    for (long frame = 0; frame < file.frames; ++frame)
        for (int c = 0; c < pattern::channels; ++c)
            ASSERT_NEAR(file.samples[frame * pattern::channels + c], pattern::sample(frame, c), tolerance)
                << "frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(Containers, TakeFileWriterFormats,
                         testing::Values(Container{TakeFormat::caf, SF_FORMAT_CAF},
                                         Container{TakeFormat::wav, SF_FORMAT_WAV}),
                         [](const auto& info) { return std::string(toString(info.param.format)); });

TEST(TakeFileWriter, NeverOverwritesAndSaysWhyTheFileCannotBeCreated) {
    const auto folder = test::freshFolder();
    std::ofstream(folder / "earlier.caf") << "an earlier take";
    std::filesystem::create_symlink(folder / "elsewhere.caf", folder / "link.caf");
    // Each path must fail with the system's error text: a missing folder, an existing file, and a
    // symbolic link whose target does not exist.
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder / "missing" / "take.caf", "No such file or directory"},
        {folder / "earlier.caf", "File exists"},
        {folder / "link.caf", "File exists"}, // a link, even to nothing, is not followed
    };
    for (const auto& [path, reason] : cases) {
        try {
            TakeFileWriter writer(path, TakeFormat::caf, 2, 48000, 480);
            ADD_FAILURE() << "created " << path;
        } catch (const TakeFileWriter::Error& error) {
            EXPECT_STREQ(error.what(), reason) << path;
        }
    }
    std::ifstream earlier(folder / "earlier.caf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier take");
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere.caf"));
}

TEST(TakeFileWriter, CountsDiskWritesThatFail) {
    // The file size is limited to 64 KiB, while 10 writes of 4800 stereo 24-bit frames come to
    // 288000 bytes. Every write is still accepted, and the failures show only in failedWrites
    // after close.
    const test::FileSizeLimit limit(64 * 1024);
    const std::vector<float> samples = ramp(4800, 2);
    TakeFileWriter writer(test::freshFolder() / "take.caf", TakeFormat::caf, 2, 48000, 4800);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(writer.write(samples.data(), 4800));
    writer.close();
    EXPECT_GT(writer.failedWrites(), 0);
}

TEST(TakeFileWriter, WarnsBeforeTheSizeLimitAndNeverWritesPastIt) {
    // Mono at 1000 Hz, with room in the ring for the whole take: ten seconds of reserve are 10000
    // frames, the limit here 25000 frames.
    const auto path = test::freshFolder() / "take.wav";
    const std::vector<float> samples = ramp(1000, 1);
    std::int64_t accepted = 0;
    {
        // With 1000 frames per write, limitReached first turns true after 16000 frames, when 9000
        // of the 25000 frames remain. After 15000 frames exactly 10000 would still fit, which is
        // not less than ten seconds. Writing then continues until 25000 frames, where the next
        // write is refused.
        TakeFileWriter writer(path, TakeFormat::wav, 1, 1000, 25000, 25000 * 3);
        while (!writer.limitReached()) {
            ASSERT_TRUE(writer.write(samples.data(), 1000));
            accepted += 1000;
        }
        EXPECT_EQ(accepted, 16000) << "the warning comes once less than ten seconds fit";
        while (writer.write(samples.data(), 1000))
            accepted += 1000;
        EXPECT_EQ(accepted, 25000);
        // A write of zero frames still succeeds at the limit.
        EXPECT_TRUE(writer.write(samples.data(), 0));
    }
    EXPECT_EQ(TakeFileWriter::frameCount(path), accepted);
    // The WAV data limit sits 64 KiB below the largest 32-bit value.
    EXPECT_EQ(TakeFileWriter::dataByteLimit(TakeFormat::wav) + 64 * 1024, 0xFFFFFFFFu);
}

TEST(TakeFileWriter, FramesOfManyRingsFullReachTheFileInOrder) {
    // Mono at 1000 Hz in chunks of 1000 frames: a ring of 4096 frames, filled ten times over by a
    // producer that tries again whenever it is full.
    const auto path = test::freshFolder() / "take.caf";
    const std::vector<float> samples = ramp(40000, 1);
    {
        TakeFileWriter writer(path, TakeFormat::caf, 1, 1000, 1000);
        // A refused write keeps the same offset, so each chunk is retried until the ring takes it
        // and none is skipped or repeated.
        for (std::size_t at = 0; at < samples.size();)
            if (writer.write(samples.data() + at, 1000))
                at += 1000;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writer.close();
        EXPECT_EQ(writer.failedWrites(), 0);
    }
    const auto file = test::readTake(path);
    ASSERT_EQ(file.samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(file.samples[i], samples[i], tolerance) << "sample " << i;
}

/** The descriptors this process holds open. */
std::size_t openDescriptors() {
    // The iterator opens /proc/self/fd itself, so that descriptor is counted too. It is counted
    // the same way on every call, so the counts stay comparable.
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(TakeFileWriter, GivesItsFileBackOnEveryPath) {
    const auto folder = test::freshFolder();
    const std::vector<float> samples = ramp(480, 2);
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"refused by libsndfile",
         [&] {
             // Zero channels makes the constructor throw. The count taken afterwards shows whether
             // that failure left anything open.
             EXPECT_THROW(TakeFileWriter(folder / "none.caf", TakeFormat::caf, 0, 48000, 480),
                          TakeFileWriter::Error);
         }},
        {"closed, then released",
         [&] {
             TakeFileWriter writer(folder / "closed.caf", TakeFormat::caf, 2, 48000, 480);
             writer.write(samples.data(), 480);
             writer.close();
         }},
        {"released without closing",
         [&] {
             TakeFileWriter writer(folder / "released.wav", TakeFormat::wav, 2, 48000, 480);
             writer.write(samples.data(), 480);
         }},
        {"measured", [&] { EXPECT_EQ(TakeFileWriter::frameCount(folder / "closed.caf"), 480); }},
        {"measured, but no audio file",
         [&] {
             std::ofstream(folder / "notes.caf") << "not audio";
             EXPECT_EQ(TakeFileWriter::frameCount(folder / "notes.caf"), std::nullopt);
         }},
    };
    // The count is taken once and checked after each path, so a descriptor left open by any one
    // path is caught at that path.
    const std::size_t before = openDescriptors();
    for (const auto& [name, use] : paths) {
        SCOPED_TRACE(name);
        use();
        EXPECT_EQ(openDescriptors(), before);
    }
}

TEST(TakeFileWriter, FrameCountOfSomethingThatIsNoAudioFileIsAbsent) {
    const auto folder = test::freshFolder();
    std::ofstream(folder / "notes.caf") << "not audio";
    EXPECT_EQ(TakeFileWriter::frameCount(folder / "notes.caf"), std::nullopt);
    EXPECT_EQ(TakeFileWriter::frameCount(folder / "missing.caf"), std::nullopt);
}

} // namespace
} // namespace tolvane
