/*
 * Tests PcmReader on files that fixture helpers write in several containers and channel counts,
 * comparing its output with libsndfile's plain reading of the same file. Local helpers build a
 * ramp signal, read a file whole, and drain a reader chunk by chunk into one list per channel. The
 * tests vary chunk size, seek a second reader made from the first, truncate files, and offer
 * things that are not audio. Those must fail with AudioFileError, and probe must return false for
 * the same paths.
 */
#include "platform/files/PcmReader.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace tolvane;
using test::AudioFormat;

namespace {

/** Samples that walk the whole range, different in each channel. */
test::Signal ramps(int channels, std::int64_t frames) {
    test::Signal signal = test::silence(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (std::int64_t f = 0; f < frames; ++f) {
            // k cycles through the 24-bit codes from -8388608 to 8388607, with each channel offset
            // by its own step. For f = 1 and c = 0 it is 7919 - 8388608 = -8380689. Dividing by
            // 2^23 gives exact multiples of 2^-23, so both 24-bit and float files hold the values
            // without rounding.
            const auto k = ((f * 7919 + c * 104729) % 16777216) - 8388608;
            signal[c][f] = static_cast<float>(k) / 8388608.0f;
        }
    return signal;
}

/** The file as libsndfile's own plain reading gives it, one list per channel. */
test::Signal plainRead(const std::filesystem::path& path) {
    const auto file = test::readTake(path);
    test::Signal signal;
    for (int c = 0; c < file.channels; ++c)
        signal.push_back(file.channel(c));
    return signal;
}

/** Reads the whole file in chunks of `chunk` frames. */
test::Signal readAll(PcmReader& reader, std::int64_t chunk) {
    const auto channels = reader.facts().channels;
    test::Signal read(static_cast<std::size_t>(channels));
    std::vector<std::vector<float>> buffers(static_cast<std::size_t>(channels),
                                            std::vector<float>(static_cast<std::size_t>(chunk)));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    // The loop ends when read returns 0. Only the first n frames of each buffer are appended,
    // because a short last read leaves old samples behind them.
    while (const auto n = reader.read(pointers.data(), chunk))
        for (std::size_t c = 0; c < buffers.size(); ++c)
            read[c].insert(read[c].end(), buffers[c].begin(), buffers[c].begin() + n);
    return read;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

} // namespace

struct FormatCase {
    AudioFormat format;
    const char* name;
    int channels;
};

// Listed by name, not their bytes: those hold pointers, and test names must not change.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class PcmReaderFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(PcmReaderFormats, ReadsEverySampleOneBufferPerChannel) {
    const auto& p = GetParam();
    const auto path = test::freshFolder() / p.name;
    // More than one read-ahead buffer's worth, so the reads cross its refills at odd offsets.
    const std::int64_t frames = 300007;
    test::writeAudio(path, ramps(p.channels, frames), 44100, p.format);

    PcmReader reader(path);
    EXPECT_EQ(reader.facts().sampleRate, 44100);
    EXPECT_EQ(reader.facts().channels, p.channels);
    EXPECT_EQ(reader.facts().frames, frames);
    // seconds() must equal frames divided by the sample rate, here 300007 / 44100.
    EXPECT_DOUBLE_EQ(reader.facts().seconds(), frames / 44100.0);
    EXPECT_EQ(readAll(reader, 65536), plainRead(path));
}

INSTANTIATE_TEST_SUITE_P(, PcmReaderFormats,
                         testing::Values(FormatCase{AudioFormat::caf24, "stereo.caf", 2},
                                         FormatCase{AudioFormat::wav24, "stereo.wav", 2},
                                         FormatCase{AudioFormat::flac24, "stereo.flac", 2},
                                         FormatCase{AudioFormat::cafFloat, "float.caf", 2},
                                         FormatCase{AudioFormat::wav24, "mono.wav", 1},
                                         FormatCase{AudioFormat::caf24, "three.caf", 3}),
                         [](const auto& info) {
                             // Test names may not contain a dot, so "stereo.caf" becomes
                             // "stereo_caf".
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
                         });

TEST(PcmReader, ChunkSizeDoesNotChangeTheSamples) {
    const auto path = test::freshFolder() / "take.caf";
    test::writeAudio(path, ramps(2, 100000), 48000, AudioFormat::caf24);
    const auto written = plainRead(path);
    // A chunk of 1 reads frame by frame. A chunk of 200000 is larger than the 100000-frame file,
    // so its first read comes back short.
    for (const std::int64_t chunk : {1, 4095, 65536, 200000}) {
        PcmReader reader(path);
        EXPECT_EQ(readAll(reader, chunk), written) << chunk;
    }
}

TEST(PcmReader, SecondReaderSeeksOnItsOwn) {
    const auto path = test::freshFolder() / "take.flac";
    test::writeAudio(path, ramps(2, 200000), 48000, AudioFormat::flac24);
    const auto whole = plainRead(path);

    PcmReader first(path);
    // another makes a reader of the same file from an existing one. The seeks go forward, back,
    // and finally to 0, and each read is compared with the same slice of the plain read.
    const auto second = PcmReader::another(first);
    EXPECT_EQ(second->facts().frames, 200000);
    std::vector<float> left(1000), right(1000);
    float* pointers[] = {left.data(), right.data()};
    for (const std::int64_t at : {150000, 70001, 0}) {
        second->seek(at);
        EXPECT_EQ(second->position(), at);
        ASSERT_EQ(second->read(pointers, 1000), 1000);
        EXPECT_EQ(second->position(), at + 1000);
        EXPECT_TRUE(std::equal(left.begin(), left.end(), whole[0].begin() + at)) << at;
        EXPECT_TRUE(std::equal(right.begin(), right.end(), whole[1].begin() + at)) << at;
    }
    // The first reader's position is its own.
    EXPECT_EQ(first.position(), 0);
    // Reading the first reader to the end shows that the second reader's seeks did not move it.
    EXPECT_EQ(readAll(first, 65536), whole);
}

TEST(PcmReader, RefusesWhatIsNotAudioWithoutBlocking) {
    const auto folder = test::freshFolder();
    std::ofstream(folder / "empty.caf").flush();
    writeText(folder / "text.caf", "These are the notes of a set, not its audio.\n");
    // A file that begins like a WAV but ends before its format description.
    writeText(folder / "riff.wav", "RIFF\x24\x00\x00\x00WAVEfmt ");
    std::filesystem::create_directory(folder / "folder.caf");
    // The named pipe has no writer, so a reader that opened it for reading in the blocking way
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "pipe.caf").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "gone.caf", folder / "dangling.caf");

    for (const char* name :
         {"missing.caf", "empty.caf", "text.caf", "riff.wav", "folder.caf", "pipe.caf", "dangling.caf"}) {
        EXPECT_THROW(PcmReader{folder / name}, AudioFileError) << name;
        EXPECT_FALSE(PcmReader::probe(folder / name)) << name;
    }
}

TEST(PcmReader, ErrorNamesTheFile) {
    const auto path = test::freshFolder() / "notes.caf";
    writeText(path, "not audio");
    try {
        PcmReader reader(path);
        FAIL() << "opened text as audio";
    } catch (const AudioFileError& error) {
        // The message must contain the full path as path.string() renders it, not just the file
        // name.
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
}

struct TruncationCase {
    AudioFormat format;
    const char* name;
    std::uintmax_t cutBytes; ///< taken off the end, mid-frame
    std::int64_t framesLeft; ///< whole frames left in the file; 0: the file is refused
};

void PrintTo(const TruncationCase& c, std::ostream* out) {
    *out << c.name;
}

class PcmReaderTruncated : public testing::TestWithParam<TruncationCase> {};

TEST_P(PcmReaderTruncated, ReadsTheFramesThatRemainOrRefusesTheFile) {
    const auto& p = GetParam();
    const auto path = test::freshFolder() / p.name;
    test::writeAudio(path, ramps(2, 50000), 48000, p.format);
    const auto whole = plainRead(path);
    // The reference is read before the cut. In the WAV case, 50000 stereo frames of 6 bytes lose
    // 20000 frames and 4 bytes, which leaves 29999 whole frames plus 2 bytes of the next one.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - p.cutBytes);

    if (p.framesLeft == 0) {
        EXPECT_THROW(PcmReader{path}, AudioFileError);
        return;
    }
    PcmReader reader(path);
    // libsndfile may leave out the last whole frame of a CAF cut mid-frame.
    const auto frames = reader.facts().frames;
    EXPECT_LE(frames, p.framesLeft);
    EXPECT_GE(frames, p.framesLeft - 1);
    const auto read = readAll(reader, 65536);
    // Whatever frame count the reader reports, it must deliver exactly that many, and they must
    // match the start of the uncut file.
    ASSERT_EQ(static_cast<std::int64_t>(read[0].size()), frames);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(std::equal(read[c].begin(), read[c].end(), whole[c].begin())) << c;
}

// libsndfile takes a WAV's data chunk as far as the file goes, and a CAF's only while the chunk's
// stated size still fits in the file; beyond that it reports the CAF malformed.
INSTANTIATE_TEST_SUITE_P(, PcmReaderTruncated,
                         testing::Values(TruncationCase{AudioFormat::wav24, "cut.wav", 6 * 20000 + 4, 29999},
                                         TruncationCase{AudioFormat::caf24, "cut.caf", 6 * 100 + 4, 49899},
                                         TruncationCase{AudioFormat::caf24, "cut-deep.caf", 6 * 20000, 0}));

TEST(PcmReader, TellsAHeaderWithoutItsLengthFromAnEmptyFile) {
    const auto folder = test::freshFolder();
    test::writeAudio(folder / "whole.wav", ramps(2, 1000), 48000, AudioFormat::wav24);
    test::writeAudio(folder / "empty.wav", test::silence(2, 0), 48000, AudioFormat::wav24);
    test::writeAudio(folder / "empty.caf", test::silence(2, 0), 48000, AudioFormat::caf24);
    test::writeAudio(folder / "unfinished.wav", ramps(2, 1000), 48000, AudioFormat::wav24);
    // This WAV keeps its 1000 frames, but its data size is rewritten to 0. It must report 0 frames
    // with lengthUnknown set, while the two files written empty report a known length of 0.
    test::rewriteWavDataSize(folder / "unfinished.wav", 0);
    const struct {
        const char* name;
        std::int64_t frames;
        bool lengthUnknown;
    } cases[] = {
        {"whole.wav", 1000, false},
        {"empty.wav", 0, false},
        {"empty.caf", 0, false},
        {"unfinished.wav", 0, true},
    };
    for (const auto& c : cases) {
        const PcmReader reader(folder / c.name);
        EXPECT_EQ(reader.facts().frames, c.frames) << c.name;
        EXPECT_EQ(reader.facts().lengthUnknown, c.lengthUnknown) << c.name;
    }
}
