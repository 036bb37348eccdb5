/*
 * Tests that each copy writer, whether WAV or FLAC through SoundFileWriter or ALAC or AAC through
 * M4aCopyWriter, refuses to open a path where a file already exists. The refusal must be an
 * AudioWriteError at the create step, and the file already there must keep its content.
 */
#include "platform/files/CopyWriter.h"
#include "platform/files/SoundFileWriter.h"
#include "platform/media/M4aCopyWriter.h"

#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tolvane;

namespace {

using Make = std::function<std::unique_ptr<CopyWriter>(const std::filesystem::path&)>;

// A factory for each format, all stereo at 48000 Hz. Only construction is used, since the refusal
// has to come before anything is written.
const std::pair<const char*, Make> writers[] = {
    {"wav",
     [](const auto& path) {
         return std::make_unique<SoundFileWriter>(path, SoundFileWriter::Format::wav24, 2, 48000);
     }},
    {"flac",
     [](const auto& path) {
         return std::make_unique<SoundFileWriter>(path, SoundFileWriter::Format::flac24, 2, 48000);
     }},
    {"alac",
     [](const auto& path) {
         return std::make_unique<M4aCopyWriter>(path, M4aEncoder::Codec::alac, 2, 48000);
     }},
    {"aac",
     [](const auto& path) {
         return std::make_unique<M4aCopyWriter>(path, M4aEncoder::Codec::aac, 2, 48000);
     }},
};

} // namespace

TEST(CopyWriter, NeverOpensAFileThatIsThereAlready) {
    for (const auto& [name, make] : writers) {
        const auto path = test::fileWith("someone else's file", "copy");
        try {
            make(path);
            ADD_FAILURE() << name << ": opened an existing file";
        } catch (const AudioWriteError& error) {
            EXPECT_EQ(error.step, AudioWriteError::Step::create) << name;
            // The message is the system's text for EEXIST, which shows that the writer asked for
            // exclusive creation rather than checking first and then opening.
            EXPECT_STREQ(error.what(), "File exists") << name;
        }
        EXPECT_EQ(FileIO::readAll(path), "someone else's file") << name;
    }
}
