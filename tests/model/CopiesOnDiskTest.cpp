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
#include "takes/TakeExporter.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvane;
using namespace tolvane::test;

namespace {

const SystemTime recorded = utcDate(2026, 3, 14, 21, 5, 9);

std::set<std::string> itemNames(const std::filesystem::path& file) {
    const auto names = M4aAtoms(file).names();
    return {names.begin(), names.end()};
}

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

struct CopiesOnDisk : testing::Test {
    ScopedVariable zone{"TZ", "UTC"};
    ModelRig rig;
    std::filesystem::path inbox = freshFolder("library") / "Automatically Add to Music";
    std::shared_ptr<AppModel> model;
    Take take;

    CopiesOnDisk() {
        rig.traceOn();
        std::filesystem::create_directories(inbox);
        auto services = rig.services();
        services.exporter = std::make_shared<SystemExporter>();
        services.tagger = std::make_shared<SystemTagger>();
        model = AppModel::make(services, rig.executor, rig.executor);
        model->setMusicInboxChoice(inbox);
        take.url = model->takesFolder() / "mix-2026-03-14_21-05-09.caf";
        take.created = recorded;
        std::filesystem::create_directories(take.url.parent_path());
        writeAudio(take.url, noise(2, 48000, 0.3f), 48000, AudioFormat::caf24);
    }

    std::filesystem::path copies() const { return model->takesFolder() / "Copies"; }
};

} // namespace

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
        std::filesystem::remove_all(copies());
        std::filesystem::remove_all(inbox);
        std::filesystem::create_directories(inbox);
        model->setDjName(c.artistAndArtwork ? "DJ One" : "");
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

TEST_F(CopiesOnDisk, ATakenNameInTheInboxGetsTheOneRename) {
    model->copyAfterTake(take.url, recorded, ExportFormat::aac, true);
    settle(rig);
    model->copyAfterTake(take.url, recorded, std::nullopt, true);
    settle(rig);
    const auto names = namesIn(inbox);
    ASSERT_EQ(names.size(), 2u);
    for (const auto& name : names) {
        EXPECT_EQ(name.rfind("mix-2026-03-14_21-05-09", 0), 0u) << name;
        EXPECT_TRUE(TakeExporter::isAAC(inbox / name)) << name;
    }
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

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

TEST_F(CopiesOnDisk, AReadOnlyInboxGivesTheMusicMessageAndLeavesNothingStaged) {
    std::filesystem::permissions(inbox, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    {
        PermissionsEnforced enforced;
        model->copyAfterTake(take.url, recorded, std::nullopt, true);
        settle(rig);
    }
    std::filesystem::permissions(inbox, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(
        model->errorMessage(),
        "The take is saved, but it did not reach Music. Use Add to Music in the takes list to try again.");
    EXPECT_TRUE(namesIn(inbox).empty());
    EXPECT_EQ(namesIn(inbox.parent_path()), std::set<std::string>{inbox.filename().string()});
    EXPECT_TRUE(model->exporting().empty());
}
