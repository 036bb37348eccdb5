/*
 * Checks SystemTagger on MPEG-4 audio made by the real exporter. It covers the list of items built
 * from TakeTags, the atoms actually written, and what happens when tagging cannot be done. Files
 * are read back with M4aAtoms, which splits a file into its metadata items and its media data, so
 * the audio bytes can be compared before and after. The failure tests check that the original file
 * keeps its bytes and that no working copy is left beside it.
 */
#include "model/adapters/SystemTagger.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/FolderNames.h"
#include "fixtures/M4aAtoms.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/UtcDate.h"
#include "online/LibraryError.h"
#include "support/FileIO.h"
#include "takes/TakeExporter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// These are the bytes every cover item must carry back unchanged.
const std::vector<std::uint8_t> cover{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3};

// The title, release date and recording time are fixed, so cases differ only in artist and
// artwork.
TakeTags tagsWith(std::optional<std::string> artist, std::optional<std::vector<std::uint8_t>> artwork) {
    TakeTags tags;
    tags.title = "Mix, 14 Mar 2026, 21:05";
    tags.artist = std::move(artist);
    tags.releaseDate = "2026-03-14";
    tags.recorded = utcDate(2026, 3, 14, 21, 5);
    tags.artwork = std::move(artwork);
    return tags;
}

/** A second of a real take exported as `format` ("mix.m4a" for the MPEG-4 formats). */
std::filesystem::path exported(ExportFormat format) {
    const auto folder = freshFolder("copy");
    const auto take = folder / "mix.caf";
    writeAudio(take, noise(2, 48000, 0.3f), 48000, AudioFormat::caf24);
    // The take and its copy share one fresh folder, which the tests later list to look for
    // leftover files.
    const auto copy = folder / TakeExporter::suggestedName(take, format);
    TakeExporter::exportTake(take, copy, format);
    return copy;
}

using Kind = M4aItem::Kind;

} // namespace

TEST(SystemTagger, TheItemsComeInTheirOrderEachOnlyWithItsValue) {
    struct Case {
        const char* what;
        TakeTags tags;
        std::vector<Kind> kinds;
    };
    // The items come in a fixed order. Artist and cover appear only when their tags hold a value,
    // while title, album, genre and release date are always present.
    const Case cases[] = {
        {"no artist, no artwork",
         tagsWith(std::nullopt, std::nullopt),
         {Kind::songName, Kind::album, Kind::userGenre, Kind::releaseDate}},
        {"artist and artwork",
         tagsWith("DJ One", cover),
         {Kind::songName, Kind::artist, Kind::album, Kind::userGenre, Kind::releaseDate, Kind::coverArtPNG}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Kind> kinds;
        for (const auto& item : SystemTagger::items(c.tags))
            kinds.push_back(item.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(SystemTagger, WritesExactlyTheItemsAndKeepsTheAudio) {
    struct Case {
        const char* what;
        ExportFormat format;
        TakeTags tags;
        std::map<std::string, std::string> texts; ///< by atom name
        bool cover;
    };
    // Album and genre are not set in the tags built by tagsWith, so every file gets the same two
    // values for them.
    const std::map<std::string, std::string> always{{M4aAtoms::textAtom("nam"), "Mix, 14 Mar 2026, 21:05"},
                                                    {M4aAtoms::textAtom("alb"), "Tolvane"},
                                                    {M4aAtoms::textAtom("gen"), "DJ Mix"},
                                                    {M4aAtoms::textAtom("day"), "2026-03-14"}};
    auto withArtist = always;
    withArtist[M4aAtoms::textAtom("ART")] = "DJ \xc3\x9cnal";
    const Case cases[] = {
        {"AAC, four items", ExportFormat::aac, tagsWith(std::nullopt, std::nullopt), always, false},
        {"AAC, six items", ExportFormat::aac, tagsWith("DJ \xc3\x9cnal", cover), withArtist, true},
        {"Apple Lossless, six items", ExportFormat::alac, tagsWith("DJ \xc3\x9cnal", cover), withArtist,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = exported(c.format);
        // The atoms are read before tagging, so the media data can later be compared byte for
        // byte.
        const M4aAtoms before(file);
        // Tags written earlier are replaced, not merged.
        SystemTagger().tagAudioFile(file, tagsWith("Someone Else", cover));
        // Only the second call's tags should remain, so an artist left over from the first call
        // would show up as an extra ART atom.
        SystemTagger().tagAudioFile(file, c.tags);

        const M4aAtoms after(file);
        std::map<std::string, std::string> texts;
        std::vector<std::string> pictures;
        for (const auto& item : after.items) {
            EXPECT_EQ(item.locale, 0u) << "undetermined language";
            if (item.name == "covr") {
                EXPECT_EQ(item.type, 14u) << "PNG";
                pictures.push_back(item.value);
            } else {
                EXPECT_EQ(item.type, 1u) << "UTF-8 text";
                texts[item.name] = item.value;
            }
        }
        // The count catches duplicate items, which the name-keyed map below would fold together.
        EXPECT_EQ(after.items.size(), c.texts.size() + (c.cover ? 1 : 0));
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(pictures, c.cover ? std::vector<std::string>{std::string(cover.begin(), cover.end())}
                                    : std::vector<std::string>{});
        EXPECT_FALSE(before.mediaData.empty());
        EXPECT_TRUE(after.mediaData == before.mediaData) << "the audio data is copied unchanged";
        // Tagging keeps the codec: an AAC export stays AAC, and an Apple Lossless one does not
        // become AAC.
        EXPECT_TRUE(TakeExporter::isAAC(file) == (c.format == ExportFormat::aac));
        // The folder must hold only the source take and the tagged file.
        EXPECT_EQ(namesIn(file.parent_path()), (std::set<std::string>{"mix.caf", file.filename().string()}))
            << "no working copy is left";
    }
}

TEST(SystemTagger, AFileThatIsNoMpeg4AudioCannotBeTaggedAndStaysAsItWas) {
    const auto flac = exported(ExportFormat::flac);
    const auto text = freshFolder("text") / "notes.m4a";
    FileIO::writeAtomically(text, "not audio");
    const auto missing = freshFolder("missing") / "gone.m4a";
    // The three files cannot be tagged for different reasons: a FLAC export, text saved under an
    // .m4a name, and a path that does not exist.
    for (const auto& file : {flac, text, missing}) {
        SCOPED_TRACE(file.filename().string());
        const auto contents = FileIO::readAll(file);
        try {
            SystemTagger().tagAudioFile(file, tagsWith("DJ One", cover));
            ADD_FAILURE() << "tagged";
        } catch (const LibraryError& error) {
            // The message names only the file, not the folder it is in.
            EXPECT_EQ(error.description(), "cannot tag " + file.filename().string());
        }
        EXPECT_EQ(FileIO::readAll(file), contents);
    }
}

TEST(SystemTagger, AWriteThatFailsHalfWayLeavesTheFileUntouchedAndNothingBesideIt) {
    const auto file = exported(ExportFormat::aac);
    const auto contents = FileIO::readAll(file);
    {
        // Room for the working copy, not for the tags and cover it grows by.
        FileSizeLimit full(std::filesystem::file_size(file) + 64);
        // The test expects a raw std::system_error here, not the LibraryError that an untaggable
        // file gives, because the extra 4096 cover bytes do not fit under the limit.
        EXPECT_THROW(
            SystemTagger().tagAudioFile(file, tagsWith("DJ One", std::vector<std::uint8_t>(4096, 7))),
            std::system_error);
    }
    // The size limit has gone out of scope by now, so the file is read back without it.
    EXPECT_TRUE(FileIO::readAll(file) == contents);
    EXPECT_EQ(namesIn(file.parent_path()), (std::set<std::string>{"mix.caf", "mix.m4a"}));
}
