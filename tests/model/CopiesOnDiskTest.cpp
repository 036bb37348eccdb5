// Copies after a take with the real exporter, tagger and music library on small real takes.

#include "model/AppModel.h"
#include "model/ApplicationIcon.h"
#include "model/adapters/SystemExporter.h"
#include "model/adapters/SystemTagger.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/FolderNames.h"
#include "fixtures/M4aAtoms.h"
#include "fixtures/PermissionsEnforced.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/UtcDate.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "platform/files/XdgFolders.h"
#include "support/HomePath.h"
#include "takes/TakeExporter.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// A fixed recording time in UTC. With TZ pinned to UTC, it matches the time stamp in the take's
// file name.
const SystemTime recorded = utcDate(2026, 3, 14, 21, 5, 9);

// Collects the metadata item names that M4aAtoms finds in a file, as a set so their order does not
// matter.
std::set<std::string> itemNames(const std::filesystem::path& file) {
    const auto names = M4aAtoms(file).names();
    return {names.begin(), names.end()};
}

// The items a tagged AAC file is expected to carry: four text atoms in every case, plus the artist
// atom and "covr" when a DJ name and an icon are available.
std::set<std::string> items(bool artistAndCover) {
    std::set<std::string> names;
    for (const char* letters : {"nam", "alb", "gen", "day"})
        names.insert(M4aAtoms::textAtom(letters));
    if (artistAndCover) {
        names.insert(M4aAtoms::textAtom("ART"));
        names.insert("covr");
    }
    return names;
}

/** The .m4a files anywhere in `folder`'s tree, by their paths below it. */
std::set<std::string> m4aFilesIn(const std::filesystem::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".m4a")
            found.insert(entry.path().lexically_relative(folder).string());
    return found;
}

/**
    Small real takes copied with the real exporter and tagger. By default the takes folder lies
    outside the music folder, which the user chose elsewhere: `inbox`.
*/
struct CopiesOnDisk : testing::Test {
    // Pins the time zone so that dates written into tags and names do not depend on the machine
    // running the tests.
    ScopedVariable zone{"TZ", "UTC"};
    ModelRig rig;
    std::filesystem::path inbox = freshFolder("library") / "Music";
    std::shared_ptr<AppModel> model;
    Take take;

    // Builds the model from the rig's services but swaps in the real exporter and tagger. Tracing
    // is switched on so tests can inspect the traced lines. The rig's executor serves as both
    // executors passed to AppModel::make, so settle runs all the work on the test thread.
    CopiesOnDisk() {
        rig.traceOn();
        std::filesystem::create_directories(inbox);
        auto services = rig.services();
        services.exporter = std::make_shared<SystemExporter>();
        services.tagger = std::make_shared<SystemTagger>();
        model = AppModel::make(services, rig.executor, rig.executor);
        model->setTakesFolder(freshFolder("takes"));
        model->setMusicInboxChoice(inbox);
        takeIn(model->takesFolder());
    }

    // Writes a short 24-bit CAF of noise named after the recording time, creating its folder
    // first, so takes can also be placed inside the music folder.
    void takeIn(const std::filesystem::path& folder) {
        take.url = folder / "mix-2026-03-14_21-05-09.caf";
        take.created = recorded;
        std::filesystem::create_directories(take.url.parent_path());
        writeAudio(take.url, noise(2, 48000, 0.3f), 48000, AudioFormat::caf24);
    }

    // The folder inside the takes folder that holds the copies made after a take.
    std::filesystem::path copies() const { return model->takesFolder() / "Copies"; }
};

} // namespace

// Every case must leave exactly one tagged AAC file in the inbox. An AAC copy is also the very
// file the inbox gets, byte for byte. A FLAC copy stays untagged and the inbox gets its own AAC.
// With no format (Add to Music), no copy is made. Progress must end at 1.0 and its entry must be
// removed.
TEST_F(CopiesOnDisk, EachFormatFillsTheCopiesFolderAndTheInboxWithTaggedAac) {
    struct Case {
        const char* what;
        std::optional<ExportFormat> format;
        bool artistAndArtwork;
        std::set<std::string> copies;
        bool copyIsWhatMusicGets;
    };
    const Case cases[] = {
        {"AAC without artist and artwork", ExportFormat::aac, false, {"mix-2026-03-14_21-05-09.m4a"}, true},
        {"AAC with both", ExportFormat::aac, true, {"mix-2026-03-14_21-05-09.m4a"}, true},
        {"FLAC", ExportFormat::flac, true, {"mix-2026-03-14_21-05-09.flac"}, false},
        {"Add to Music", std::nullopt, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are emptied before each case, so the file counts below see only this case's
        // output.
        std::filesystem::remove_all(copies());
        std::filesystem::remove_all(inbox);
        std::filesystem::create_directories(inbox);
        model->setDjName(c.artistAndArtwork ? "DJ One" : "");
        // Artist and artwork are only written when a DJ name and an icon exist, so both are set or
        // cleared together.
        rig.app->icon = c.artistAndArtwork ? std::optional(ApplicationIcon::png()) : std::nullopt;
        ProgressLog progress(*model, take.url);

        model->copyAfterTake(take.url, recorded, c.format, true);
        settle(rig);

        EXPECT_EQ(model->errorMessage(), std::nullopt);
        EXPECT_EQ(namesIn(copies()), c.copies);
        ASSERT_EQ(namesIn(inbox), std::set<std::string>{"mix-2026-03-14_21-05-09.m4a"});
        const auto received = inbox / "mix-2026-03-14_21-05-09.m4a";
        EXPECT_TRUE(TakeExporter::isAAC(received));
        EXPECT_EQ(itemNames(received), items(c.artistAndArtwork));
        if (c.copyIsWhatMusicGets) {
            EXPECT_TRUE(FileIO::readAll(copies() / "mix-2026-03-14_21-05-09.m4a") ==
                        FileIO::readAll(received));
        }
        if (c.format == ExportFormat::flac) {
            EXPECT_TRUE(M4aAtoms(copies() / "mix-2026-03-14_21-05-09.flac").items.empty()) << "untagged";
        }
        ASSERT_FALSE(progress.values.empty());
        EXPECT_EQ(progress.values.back(), 1.0);
        EXPECT_TRUE(progress.removed);
    }
}

// The first call puts the take into the inbox, whether through a copy or by hand. Two later Add to
// Music calls must leave that file untouched, add no second file, name where the take already is,
// and leave nothing listed as exporting.
TEST_F(CopiesOnDisk, ATakeInTheMusicFolderIsNotAddedAgainAndTheUserLearnsWhere) {
    const std::string m4a = "mix-2026-03-14_21-05-09.m4a";
    const std::string already =
        "The take is in your music folder already: " + HomePath::shortened(inbox / m4a, XdgFolders::home()) +
        ".";
    const struct {
        const char* what;
        std::optional<ExportFormat> first; ///< how the take went there: after a take, or added by hand
    } cases[] = {
        {"after an AAC copy", ExportFormat::aac},
        {"after a FLAC copy", ExportFormat::flac},
        {"added by hand", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(copies());
        std::filesystem::remove_all(inbox);
        std::filesystem::create_directories(inbox);
        model->showError(std::nullopt);
        model->copyAfterTake(take.url, recorded, c.first, true);
        settle(rig);
        ASSERT_EQ(namesIn(inbox), std::set<std::string>{m4a});
        const auto handed = FileIO::readAll(inbox / m4a);
        EXPECT_EQ(model->errorMessage(), std::nullopt);

        for (int again = 0; again < 2; ++again) {
            // The message is cleared before each call, so the expected text must come from this
            // call and not from an earlier one.
            model->showError(std::nullopt);
            model->copyAfterTake(take.url, recorded, std::nullopt, true);
            settle(rig);
            EXPECT_EQ(namesIn(inbox), std::set<std::string>{m4a}) << "players would list a second file";
            EXPECT_TRUE(FileIO::readAll(inbox / m4a) == handed) << "the file there is left as it is";
            EXPECT_EQ(model->errorMessage(), already);
            EXPECT_TRUE(model->exporting().empty());
        }
    }
}

// The take is deleted after copying is requested but before the queued work runs. The error shown
// must be the copy's message, and neither folder may keep a file. Three lines are traced, the
// first starting with "copy: " and the second with "music: ".
TEST_F(CopiesOnDisk, AVanishedTakeGivesTheCopysMessageAndNoFile) {
    model->copyAfterTake(take.url, recorded, ExportFormat::aac, true);
    std::filesystem::remove(take.url);
    settle(rig);
    EXPECT_EQ(model->errorMessage(),
              "The take is saved, but its AAC, 256 kbps copy did not finish. Export it from the takes list.");
    EXPECT_TRUE(namesIn(copies()).empty()) << "no copy and no working file";
    EXPECT_TRUE(namesIn(inbox).empty());
    ASSERT_EQ(traced(rig).size(), 3u);
    EXPECT_EQ(traced(rig)[0].rfind("copy: ", 0), 0u);
    EXPECT_EQ(traced(rig)[1].rfind("music: ", 0), 0u);
}

TEST_F(CopiesOnDisk, ATakeTheAacEncoderRefusesSaysWhyAndAdvisesNoSecondTry) {
    // AAC takes no rate above 96 kHz.
    writeAudio(take.url, noise(2, 19200, 0.3f), 192000, AudioFormat::caf24);
    model->copyAfterTake(take.url, recorded, std::nullopt, true);
    settle(rig);
    EXPECT_EQ(model->errorMessage(),
              "The take is saved, but it cannot be added to your music folder: this "
              "computer cannot convert a take of 2 channels at 192,000 Hz to AAC, 256 kbps.");
    EXPECT_TRUE(namesIn(inbox).empty());
    ASSERT_FALSE(tracedStarting(rig, "music: ").empty());
    EXPECT_EQ(tracedStarting(rig, "music: ")[0], "music: cannot convert to AAC, 256 kbps on this computer");
}

// With write permission removed from the inbox, each kind of call must name the folder once, still
// make the requested copy, and create nothing in or beside the inbox. The inbox's parent must hold
// only the inbox itself.
TEST_F(CopiesOnDisk, AReadOnlyMusicFolderIsNamedOncePerTakeAndNothingIsMadeForIt) {
    const std::string readOnly =
        "The take is saved, but it is not in your music folder: " +
        HomePath::shortened(inbox, XdgFolders::home()) +
        " is read-only. Make that folder writable, or choose another one in Settings.";
    const struct {
        const char* what;
        std::optional<ExportFormat> format;
        std::set<std::string> copies;
    } cases[] = {
        {"Add to Music", std::nullopt, {}},
        {"a FLAC copy after a take", ExportFormat::flac, {"mix-2026-03-14_21-05-09.flac"}},
        {"an AAC copy after a take", ExportFormat::aac, {"mix-2026-03-14_21-05-09.m4a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(copies());
        model->showError(std::nullopt);
        // Log entries are cleared per case so that the count of "message: " lines covers only this
        // case.
        rig.traceSink->systemLogEntries.clear();
        ProgressLog progress(*model, take.url);
        std::filesystem::permissions(inbox, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        {
            PermissionsEnforced enforced;
            model->copyAfterTake(take.url, recorded, c.format, true);
            settle(rig);
        }
        // Write permission is restored before the checks so that later cases and cleanup can still
        // change the folder.
        std::filesystem::permissions(inbox, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(model->errorMessage(), readOnly);
        EXPECT_EQ(tracedStarting(rig, "message: ").size(), 1u);
        EXPECT_EQ(namesIn(copies()), c.copies) << "the copy is made all the same";
        if (!c.format) {
            // With no copy to make and an inbox it cannot write to, the call records a single
            // progress value and makes no AAC file.
            EXPECT_TRUE(progress.values.size() == 1) << "no AAC file is made for a folder it cannot reach";
        }
        EXPECT_TRUE(namesIn(inbox).empty());
        EXPECT_EQ(namesIn(inbox.parent_path()), std::set<std::string>{inbox.filename().string()});
        EXPECT_TRUE(model->exporting().empty());
    }
}

// The cases run in order and share state. The AAC case makes the copy inside the music folder, and
// the music folder keeps it. The Add to Music case keeps that copy and reports it as already
// there. The FLAC case empties Copies first, so a tagged AAC file appears at the top of the music
// folder beside the untagged FLAC copy.
TEST_F(CopiesOnDisk, WhereTheMusicFolderHoldsTheCopiesEachTakeIsThereOnceTagged) {
    // The desktop's own layout: no folder chosen, the takes folder inside the XDG music folder.
    const auto music = XdgFolders::music();
    model->setMusicInboxChoice(std::nullopt);
    model->setTakesFolder(music / "Tolvane");
    takeIn(model->takesFolder());
    model->setDjName("DJ One");
    rig.app->icon = ApplicationIcon::png();
    const std::string m4a = "mix-2026-03-14_21-05-09.m4a";
    const struct {
        const char* what;
        std::optional<ExportFormat> format;
        std::set<std::string> m4aFiles;
    } cases[] = {
        {"AAC: the copy itself", ExportFormat::aac, {"Tolvane/Copies/" + m4a}},
        {"Add to Music again: the copy, there already", std::nullopt, {"Tolvane/Copies/" + m4a}},
        {"FLAC: a tagged AAC file beside the untagged copy", ExportFormat::flac, {m4a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies is kept for the Add to Music case, because that case depends on the AAC copy from
        // the case before.
        if (c.format)
            std::filesystem::remove_all(copies());
        model->showError(std::nullopt);
        model->copyAfterTake(take.url, recorded, c.format, true);
        settle(rig);
        EXPECT_EQ(model->errorMessage(),
                  c.format
                      ? std::nullopt
                      : std::optional("The take is in your music folder already: ~/Music/Tolvane/Copies/" +
                                      m4a + "."));
        ASSERT_EQ(m4aFilesIn(music), c.m4aFiles);
        const auto received = music / *c.m4aFiles.begin();
        EXPECT_TRUE(TakeExporter::isAAC(received));
        EXPECT_EQ(itemNames(received), items(true));
        // Only the takes folder and the expected AAC file may sit at the top of the music folder,
        // so no staging file may be left behind.
        for (const auto& name : namesIn(music))
            EXPECT_TRUE(name == "Tolvane" || name == m4a) << "nothing staged is left: " << name;
        // Removes the top-level AAC file, which only the FLAC case makes, so the music folder
        // starts each later run without it.
        std::filesystem::remove(music / m4a);
    }
}
