/*
 * Checks what AppModel does after a take is recorded and when the user exports one: which copies
 * land in the takes folder's Copies subfolder, what reaches the music inbox, how files are tagged,
 * what is traced and which message the user reads. Each test builds a model through the Copies
 * fixture, whose ModelRig supplies a fake exporter, tagger, prompts and desktop. The test starts
 * work with copyAfterTake or exportTake, then lets the queued jobs finish with settle before
 * checking. The fakes record every export and tag call, so assertions read those records rather
 * than real audio. Looping tests replace the fakes at the top of each pass so one case's records
 * never reach the next.
 */
#include "model/AppModel.h"

#include "fixtures/FolderNames.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/UtcDate.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "platform/files/XdgFolders.h"
#include "support/HomePath.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// The recording time every test passes in; takeName below is the stem the copies and the inbox
// file are expected to carry for it, so the two must change together.
const SystemTime recorded = utcDate(2026, 3, 14, 21, 5, 9);
const std::string takeName = "mix-2026-03-14_21-05-09";
// Compared whole against the model's message when only the music-folder part fails, so any change
// of wording in the model must be mirrored here.
const std::string musicProblem =
    "The take is saved, but it did not reach your music folder. Use Add to Music Folder in the takes "
    "list to try again.";

// Per-test fixture holding the rig and a music inbox, with helpers that read the fake exporter's
// and tagger's records back.
struct Copies : testing::Test {
    // Declared before rig, so TZ is already UTC when the rig is built and is restored only after
    // the rig is destroyed. Names and titles formatted from recorded then come out the same on
    // every machine.
    ScopedVariable zone{"TZ", "UTC"};
    ModelRig rig;
    // The inbox sits alone inside a fresh library folder, so a test can check that nothing staged
    // was left beside it.
    std::filesystem::path inbox = freshFolder("library") / "Automatically Add to Music";

    Copies() {
        // Tracing is switched on so tests can read the model's trace lines through traced and
        // tracedStarting.
        rig.traceOn();
        // Created up front because most cases expect an inbox that is there; cases about a missing
        // one remove it again.
        std::filesystem::create_directories(inbox);
    }

    /** A model whose takes folder lies outside every music folder, with `inbox` chosen. */
    std::shared_ptr<AppModel> make() {
        // Each call gives the model a fresh takes folder, so takes and copies from an earlier
        // model in the same test stay out of its Copies folder.
        auto model = rig.make();
        model->setTakesFolder(freshFolder("takes"));
        model->setMusicInboxChoice(inbox);
        return model;
    }

    // Where the model is expected to put copies. It is computed from the model, so it follows
    // whatever takes folder the test set.
    std::filesystem::path copies(const AppModel& model) const { return model.takesFolder() / "Copies"; }

    /** The exports that went elsewhere than the copies folder: the temporary files for Music. */
    std::vector<FakeExporter::Export> temporaryExports(const AppModel& model) const {
        std::vector<FakeExporter::Export> found;
        for (const auto& export_ : rig.exporter->exports)
            if (export_.destination.parent_path() != copies(model))
                found.push_back(export_);
        return found;
    }

    // Only the paths from the fake tagger's record, kept in tagging order so they can be compared
    // with an ordered expected list.
    std::vector<std::filesystem::path> taggedFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& [file, tags] : rig.tagger->tagged)
            files.push_back(file);
        return files;
    }
};

} // namespace

// Six cases. The first three pass no copy format, so only the music part runs; they differ in what
// already sits in the copies folder under the AAC name. The last three ask for an AAC, FLAC or
// alac copy. Each case states the expected copies folder names, whether the copy is tagged,
// whether a temporary AAC file is made for music, and how the inbox file's contents begin.
TEST_F(Copies, TheFormatDecidesWhatTheCopiesFolderAndMusicGet) {
    struct Case {
        const char* what;
        std::optional<ExportFormat> format;
        std::optional<ExportFormat> earlierCopy; ///< already in the copies folder under the AAC name
        std::set<std::string> copies;
        bool copyTagged;
        bool temporaryAac;
        // The start of the inbox file's contents: "aac copy of" marks a file the fake exporter
        // made as AAC, while "the earlier copy" means the existing copy was delivered unchanged.
        std::string musicGets;
    };
    // The AAC name, shared by the AAC copy and the inbox file; the alac copy is expected under a "
    // lossless" name instead, so the two never take the same file.
    const std::string m4a = takeName + ".m4a";
    const Case cases[] = {
        {"Add to Music, no copy", std::nullopt, std::nullopt, {}, false, true, "aac copy of"},
        {"Add to Music, an AAC copy",
         std::nullopt,
         ExportFormat::aac,
         {m4a},
         true,
         false,
         "the earlier copy"},
        {"Add to Music, Apple Lossless under the AAC name",
         std::nullopt,
         ExportFormat::alac,
         {m4a},
         false,
         true,
         "aac copy of"},
        {"AAC", ExportFormat::aac, std::nullopt, {m4a}, true, false, "aac copy of"},
        {"FLAC", ExportFormat::flac, std::nullopt, {takeName + ".flac"}, false, true, "aac copy of"},
        {"Apple Lossless",
         ExportFormat::alac,
         std::nullopt,
         {takeName + " lossless.m4a"},
         false,
         true,
         "aac copy of"},
    };
    // Fresh fakes and an emptied inbox for each pass, so counts and files from the previous case
    // cannot satisfy this one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.exporter = std::make_shared<FakeExporter>();
        rig.tagger = std::make_shared<FakeTagger>();
        std::filesystem::remove_all(inbox);
        std::filesystem::create_directories(inbox);
        const auto model = make();
        const auto take = takeFile(*model, recorded);
        const auto copy = copies(*model) / m4a;
        // Clearing the copies folder means the case starts with only what earlierCopy adds.
        std::filesystem::remove_all(copies(*model));
        if (c.earlierCopy) {
            std::filesystem::create_directories(copies(*model));
            FileIO::writeAtomically(copy, "the earlier copy");
            // The fake exporter treats only paths in aacFiles as AAC. An earlier file left out of
            // it is the alac-under-the-AAC-name case: the model must neither send it to music nor
            // overwrite it, and makes a temporary AAC file instead.
            if (*c.earlierCopy == ExportFormat::aac)
                rig.exporter->aacFiles.insert(copy);
        }

        // The last argument asks for the music folder as well; a format of nullopt keeps no new
        // copy, so only the music part runs.
        model->copyAfterTake(take.url, recorded, c.format, true);
        settle(rig);

        EXPECT_EQ(model->errorMessage(), std::nullopt);
        EXPECT_EQ(namesIn(copies(*model)), c.copies);
        const auto temporary = temporaryExports(*model);
        // An ASSERT rather than an EXPECT because temporary[0] is read below and must exist.
        ASSERT_EQ(temporary.size(), c.temporaryAac ? 1u : 0u);
        std::vector<std::filesystem::path> tagged;
        if (c.copyTagged)
            tagged.push_back(copy);
        // The temporary file is expected to be AAC under the AAC name, tagged, and gone together
        // with its folder once it reached the inbox.
        if (c.temporaryAac) {
            EXPECT_EQ(temporary[0].format, ExportFormat::aac);
            EXPECT_EQ(temporary[0].destination.filename(), m4a);
            EXPECT_FALSE(std::filesystem::exists(temporary[0].destination.parent_path()))
                << "the temporary folder is gone";
            tagged.push_back(temporary[0].destination);
        }
        // Order matters: when both are tagged, the kept copy comes before the temporary file.
        EXPECT_EQ(taggedFiles(), tagged);
        EXPECT_EQ(namesIn(inbox), std::set<std::string>{m4a});
        // rfind from position 0 can only match at the start, so this is a prefix test. A missing
        // inbox file reads as an empty string and fails it.
        EXPECT_EQ(FileIO::readAll(inbox / m4a).value_or("").rfind(c.musicGets, 0), 0u);
        if (c.earlierCopy == ExportFormat::alac) {
            EXPECT_EQ(FileIO::readAll(copy), "the earlier copy") << "the Apple Lossless copy is left alone";
        }
        // The inbox's parent must hold only the inbox, so any staging file the delivery writes
        // next to it has to be cleaned away.
        EXPECT_EQ(namesIn(inbox.parent_path()), std::set<std::string>{inbox.filename().string()})
            << "nothing staged is left beside the inbox";
    }
}

// The artist is the DJ name trimmed of surrounding spaces, and a name of only spaces leaves the
// artist empty. The title is built from recorded in UTC to the minute, releaseDate is that date
// alone, and the artwork is the app's icon.
TEST_F(Copies, TheTagsNameTheRecordingAndTheDjWithTheIcon) {
    const auto model = make();
    model->setDjName("  DJ Name ");
    model->copyAfterTake(takeFile(*model, recorded).url, recorded, ExportFormat::aac, false);
    settle(rig);
    ASSERT_EQ(rig.tagger->tagged.size(), 1u);
    const auto& tags = rig.tagger->tagged[0].second;
    EXPECT_EQ(tags.title, "Mix, 14 Mar 2026, 21:05");
    EXPECT_EQ(tags.artist, "DJ Name");
    EXPECT_EQ(tags.releaseDate, "2026-03-14");
    EXPECT_EQ(tags.recorded, recorded);
    EXPECT_EQ(tags.artwork, rig.app->icon);

    model->setDjName(" ");
    model->copyAfterTake(model->takesFolder() / (takeName + ".caf"), recorded, ExportFormat::aac, false);
    settle(rig);
    // back() is the second call's tag set, made after the name was set to a single space.
    EXPECT_EQ(rig.tagger->tagged.back().second.artist, std::nullopt);
}

// Four cases crossing whether a copy is asked for, whether music is asked for and whether the
// inbox exists. The missing-folder message appears, and is traced once, only when music is asked
// for and the inbox is absent; a requested copy is exported either way. Music asked for with no
// inbox starts no job, so no progress is logged.
TEST_F(Copies, AMissingMusicFolderIsNamedOnceAndTheCopyStillMade) {
    struct Case {
        const char* what;
        std::optional<ExportFormat> format;
        bool music;
        bool inboxExists;
        std::size_t exports;
        bool missingSaid;
    };
    const Case cases[] = {
        {"no copy, no Music", std::nullopt, false, true, 0, false},
        {"no copy, Music without an inbox", std::nullopt, true, false, 0, true},
        {"a copy, Music without an inbox", ExportFormat::wav, true, false, 1, true},
        {"a copy, no Music, no inbox", ExportFormat::wav, false, false, 1, false},
    };
    // The folder in the message is shortened against the home folder, so the expected text holds
    // wherever the test's home lies.
    const std::string missing = "The take is saved, but it is not in your music folder: " +
                                HomePath::shortened(inbox, XdgFolders::home()) +
                                " is missing. Make that folder, or choose another one in Settings.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.exporter = std::make_shared<FakeExporter>();
        std::filesystem::remove_all(inbox);
        if (c.inboxExists)
            std::filesystem::create_directories(inbox);
        const auto model = make();
        const auto take = takeFile(*model, recorded);
        // Records the progress values the model reports for this take from here on, and whether
        // its entry was removed.
        ProgressLog progress(*model, take.url);
        model->copyAfterTake(take.url, recorded, c.format, c.music);
        settle(rig);
        EXPECT_EQ(rig.exporter->exports.size(), c.exports);
        EXPECT_EQ(progress.values.empty(), c.exports == 0) << "no job, no entry";
        EXPECT_EQ(model->errorMessage(), c.missingSaid ? std::optional(missing) : std::nullopt);
        EXPECT_EQ(tracedStarting(rig, "message: ").size(), c.missingSaid ? 1u : 0u);
        // Clearing the trace entries lets the next case count its message lines from zero.
        rig.traceSink->systemLogEntries.clear();
    }
}

// Five failures, each arranged after copyAfterTake has queued the work and before settle runs it,
// so the failure hits the running job. The trace lists, in order, the copy's failure, the music
// part's failure and the message shown. When both parts fail, the copy's problem is the message
// the user sees, not the music one.
TEST_F(Copies, FailuresAreTracedAndTheCopysProblemIsTheOneShown) {
    struct Case {
        const char* what;
        std::optional<ExportFormat> format;
        std::function<void(ModelRig&, const std::filesystem::path& inbox)> arrange;
        std::vector<std::string> trace;
        std::string message;
    };
    const std::string flacProblem =
        "The take is saved, but its FLAC, lossless copy did not finish. Export it from the takes list.";
    const std::string aacProblem =
        "The take is saved, but its AAC, 256 kbps copy did not finish. Export it from the takes list.";
    // Runs after the job is queued, so the inbox disappears between queueing and running.
    const auto goneInbox = [](ModelRig&, const std::filesystem::path& inbox) {
        std::filesystem::remove_all(inbox);
    };
    const std::string goneProblem = "The take is saved, but it is not in your music folder: " +
                                    HomePath::shortened(inbox, XdgFolders::home()) +
                                    " is missing. Make that folder, or choose another one in Settings.";
    // The trace names the full inbox path, while the user's message shortens it against home.
    const std::string goneTrace = "music: the music folder " + inbox.string() + " is missing";
    const Case cases[] = {
        {"every export fails",
         ExportFormat::flac,
         [](ModelRig& rig, const auto&) { rig.exporter->failure = "the disk is full"; },
         {"copy: the disk is full", "music: the disk is full", "message: " + flacProblem},
         flacProblem},
        {"the AAC copy's tags fail",
         ExportFormat::aac,
         [](ModelRig& rig, const auto&) { rig.tagger->failure = true; },
         {"copy: cannot tag " + takeName + ".m4a", "music: cannot tag " + takeName + ".m4a",
          "message: " + aacProblem},
         aacProblem},
        {"the inbox went away",
         ExportFormat::flac,
         goneInbox,
         {goneTrace, "message: " + goneProblem},
         goneProblem},
        {"Add to Music, the inbox went away",
         std::nullopt,
         goneInbox,
         {goneTrace, "message: " + goneProblem},
         goneProblem},
        {"Add to Music, its AAC file fails",
         std::nullopt,
         [](ModelRig& rig, const auto&) { rig.exporter->failure = "the disk is full"; },
         {"music: the disk is full", "message: " + musicProblem},
         musicProblem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A rig of its own for each case, since the failure switches set on its exporter and
        // tagger would otherwise stay on for later cases.
        ModelRig rig;
        rig.traceOn();
        std::filesystem::create_directories(inbox);
        const auto model = rig.make();
        model->setTakesFolder(freshFolder("takes"));
        model->setMusicInboxChoice(inbox);
        const auto take = takeFile(*model, recorded);
        model->copyAfterTake(take.url, recorded, c.format, true);
        c.arrange(rig, inbox);
        settle(rig);

        EXPECT_EQ(model->errorMessage(), c.message);
        ASSERT_EQ(traced(rig).size(), c.trace.size());
        for (std::size_t i = 0; i < c.trace.size(); ++i)
            EXPECT_EQ(traced(rig)[i].rfind(c.trace[i], 0), 0u) << traced(rig)[i];
        // After any failure no export is left in progress, no partial AAC copy remains, the take
        // keeps its own bytes, and no file starting with ".tolvane-" is left in the inbox.
        EXPECT_TRUE(model->exporting().empty());
        EXPECT_FALSE(std::filesystem::exists(copies(*model) / (takeName + ".m4a")))
            << "no half-made AAC copy";
        EXPECT_EQ(FileIO::readAll(take.url), "take audio");
        for (const auto& name : namesIn(inbox))
            EXPECT_NE(name.rfind(".tolvane-", 0), 0u) << name;
    }
}

// A single progress entry serves both exports of this call. The values run 0 when it opens, then
// 0.25 and 1.0 for one export and 0.25 and 1.0 again for the other, the FLAC copy and the AAC file
// for music. After that the entry is removed.
TEST_F(Copies, ProgressRunsPerExportInOneEntryAndLateReportsAreDropped) {
    const auto model = make();
    const auto take = takeFile(*model, recorded);
    ProgressLog progress(*model, take.url);
    model->copyAfterTake(take.url, recorded, ExportFormat::flac, true);
    settle(rig);
    EXPECT_EQ(progress.values, (std::vector<double>{0, 0.25, 1.0, 0.25, 1.0}));
    EXPECT_TRUE(progress.removed);

    // A progress report that arrives after the job ended must be dropped, not open the entry
    // again.
    model->updateProgress(0.5, take.url);
    EXPECT_TRUE(model->exporting().empty()) << "a report after the end never brings the entry back";
}

// While a take has a queued job, further copy, export and post calls for that take are ignored,
// and no save panel opens. Another take gets its own job, so two are pending. Only the two jobs'
// exports run; once they finish the take is free and a new call exports again.
TEST_F(Copies, ASecondJobForATakeIsRefusedWhileOneRuns) {
    const auto model = make();
    const auto take = takeFile(*model, recorded);
    const auto other = takeFile(*model, recorded, "mix-2026-03-14_23-00-00.caf");
    model->copyAfterTake(take.url, recorded, ExportFormat::flac, false);
    model->copyAfterTake(take.url, recorded, std::nullopt, true);
    model->exportTake(take, ExportFormat::wav);
    model->postToMixcloud(take);
    model->copyAfterTake(other.url, recorded, ExportFormat::wav, false);
    EXPECT_EQ(rig.background->pending(), 2u) << "one job per take, takes side by side";
    EXPECT_TRUE(rig.prompts->savePanels.empty());
    settle(rig);
    EXPECT_EQ(rig.exporter->exports.size(), 2u);

    model->copyAfterTake(take.url, recorded, std::nullopt, true);
    settle(rig);
    EXPECT_EQ(rig.exporter->exports.size(), 3u) << "free again once the job ended";
}

// The existing copy is the file in the setting's format if it is there, else an m4a the exporter
// reports as AAC, else the take itself. aacCopy gives the m4a only when it holds AAC. For example,
// the alac setting with only an AAC m4a yields that m4a, while an m4a not marked as AAC under the
// AAC setting yields the take.
TEST_F(Copies, TheExistingCopyIsTheSettingsFormatThenAacThenTheTakeItself) {
    struct Case {
        const char* what;
        std::optional<ExportFormat> setting;
        std::vector<std::pair<std::string, bool>> files; ///< name in the copies folder, holds AAC
        std::string existing;                            ///< "" for the take itself
        bool aac;
    };
    const std::string m4a = takeName + ".m4a";
    const std::string flac = takeName + ".flac";
    const std::string lossless = takeName + " lossless.m4a";
    const Case cases[] = {
        {"no copies", ExportFormat::aac, {}, "", false},
        {"a FLAC copy for the FLAC setting", ExportFormat::flac, {{flac, false}, {m4a, true}}, flac, true},
        {"the setting's copy is missing", ExportFormat::flac, {{m4a, true}}, m4a, true},
        {"no copy setting: AAC", std::nullopt, {{flac, false}, {m4a, true}}, m4a, true},
        {"Apple Lossless under the AAC name, AAC setting", ExportFormat::aac, {{m4a, false}}, "", false},
        {"Apple Lossless for its own setting",
         ExportFormat::alac,
         {{lossless, false}, {m4a, true}},
         lossless,
         true},
        {"Apple Lossless setting, only AAC", ExportFormat::alac, {{m4a, true}}, m4a, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.exporter = std::make_shared<FakeExporter>();
        const auto model = make();
        model->setTakeCopy(c.setting);
        const auto take = takeFile(*model, recorded);
        std::filesystem::remove_all(copies(*model));
        std::filesystem::create_directories(copies(*model));
        for (const auto& [name, holdsAac] : c.files) {
            // Each file holds its own name as content; only the aacFiles set decides whether the
            // fake exporter calls it AAC.
            FileIO::writeAtomically(copies(*model) / name, name);
            if (holdsAac)
                rig.exporter->aacFiles.insert(copies(*model) / name);
        }
        EXPECT_EQ(model->existingCopy(take.url), c.existing.empty() ? take.url : copies(*model) / c.existing);
        EXPECT_EQ(model->aacCopy(take.url), c.aac ? std::optional(copies(*model) / m4a) : std::nullopt);
    }
}

// A WAV copy of a WAV take is expected under the take's stem with " export" added, not under the
// take's own name.
TEST_F(Copies, AWavTakesWavCopyIsMarkedAsAnExport) {
    const auto model = make();
    const auto take = takeFile(*model, recorded, takeName + ".wav");
    model->copyAfterTake(take.url, recorded, ExportFormat::wav, false);
    settle(rig);
    EXPECT_EQ(namesIn(copies(*model)), std::set<std::string>{takeName + " export.wav"});
}

// For every format, exportTake opens a save panel pointed at the copies folder, which it creates
// if needed. It exports to the path the answer names, keeps a progress entry while the job runs
// and reveals the file. Only the two MPEG-4 formats, aac and alac, are tagged.
TEST_F(Copies, ExportAsSavesWhereTheUserSaysTaggingOnlyMpeg4AndShowsTheFile) {
    const auto model = make();
    const auto take = takeFile(*model, recorded);
    const auto saveTo = freshFolder("exports");
    for (const auto format : allExportFormats) {
        SCOPED_TRACE(std::string(toString(format)));
        rig.tagger->tagged.clear();
        model->exportTake(take, format);
        ASSERT_FALSE(rig.prompts->savePanels.empty());
        const auto& panel = rig.prompts->savePanels.back();
        EXPECT_EQ(panel.directory, copies(*model));
        EXPECT_TRUE(std::filesystem::is_directory(copies(*model)));
        const auto destination = saveTo / panel.proposedName;
        rig.prompts->answerSave(destination);
        // The entry exists from the answer until the job ends.
        EXPECT_EQ(model->exporting().count(take.url), 1u);
        settle(rig);

        EXPECT_TRUE(std::filesystem::exists(destination));
        EXPECT_EQ(rig.desktop->revealed.back(), std::vector<std::filesystem::path>{destination});
        const bool mpeg4 = format == ExportFormat::alac || format == ExportFormat::aac;
        ASSERT_EQ(rig.tagger->tagged.size(), mpeg4 ? 1u : 0u);
        if (mpeg4) {
            EXPECT_EQ(rig.tagger->tagged[0].first, destination);
            EXPECT_EQ(rig.tagger->tagged[0].second.title, "Mix, 14 Mar 2026, 21:05");
        }
        EXPECT_TRUE(model->exporting().empty());
    }
    std::vector<std::string> proposed;
    for (const auto& panel : rig.prompts->savePanels)
        proposed.push_back(panel.proposedName);
    // Proposed names follow allExportFormats order. alac carries " lossless" so it never proposes
    // the AAC copy's name.
    EXPECT_EQ(proposed, (std::vector<std::string>{takeName + ".wav", takeName + ".flac",
                                                  takeName + " lossless.m4a", takeName + ".m4a"}));
}

// An alac export proposed in the copies folder must not replace the AAC copy already there. Its
// proposed name is free, and the AAC file's contents stay byte for byte.
TEST_F(Copies, AnAppleLosslessExportBesideTheAacCopyLeavesTheCopyAlone) {
    const auto model = make();
    const auto take = takeFile(*model, recorded);
    model->copyAfterTake(take.url, recorded, ExportFormat::aac, false);
    settle(rig);
    const auto aacCopy = copies(*model) / (takeName + ".m4a");
    ASSERT_TRUE(std::filesystem::exists(aacCopy));
    const auto before = FileIO::readAll(aacCopy);

    model->exportTake(take, ExportFormat::alac);
    ASSERT_EQ(rig.prompts->savePanels.size(), 1u);
    const auto& panel = rig.prompts->savePanels[0];
    EXPECT_FALSE(std::filesystem::exists(panel.directory / panel.proposedName))
        << "the proposed name is free, so the panel has nothing to ask";
    rig.prompts->answerSave(panel.directory / panel.proposedName);
    settle(rig);
    EXPECT_EQ(namesIn(copies(*model)),
              (std::set<std::string>{takeName + ".m4a", takeName + " lossless.m4a"}));
    EXPECT_EQ(FileIO::readAll(aacCopy), before);
}

// Three endings. A cancelled panel queues nothing. The take's own path is refused: a trace line,
// the generic did-not-finish message, the take unchanged and nothing revealed. A tagging failure
// gives the same message but keeps the file the export wrote.
TEST_F(Copies, ACancelledOrFailedExportSaysSoAndLeavesTheTake) {
    const auto model = make();
    const auto take = takeFile(*model, recorded);
    model->exportTake(take, ExportFormat::aac);
    rig.prompts->answerSave(std::nullopt);
    settle(rig);
    EXPECT_EQ(rig.background->pending(), 0u);
    EXPECT_TRUE(rig.exporter->exports.empty());

    const std::string didNotFinish =
        "The export did not finish. Check that there is space where you saved it, then try again.";
    model->exportTake(take, ExportFormat::wav);
    rig.prompts->answerSave(take.url);
    settle(rig);
    EXPECT_EQ(model->errorMessage(), didNotFinish) << "the take itself is no place for its export";
    EXPECT_EQ(FileIO::readAll(take.url), "take audio");
    ASSERT_FALSE(traced(rig).empty());
    EXPECT_EQ(traced(rig)[0], "export: the export would overwrite the take itself");
    EXPECT_TRUE(rig.desktop->revealed.empty());
    EXPECT_TRUE(model->exporting().empty());

    rig.tagger->failure = true;
    const auto destination = freshFolder("exports") / "set.m4a";
    model->exportTake(take, ExportFormat::aac);
    rig.prompts->answerSave(destination);
    settle(rig);
    EXPECT_EQ(model->errorMessage(), didNotFinish);
    EXPECT_TRUE(std::filesystem::exists(destination)) << "what the export wrote stays";
}

// A folder that does not exist is refused with its name in the message, and the choice stays
// empty. An existing folder answered with a trailing separator (library / "") is stored and saved
// without it. Cancelling the panel keeps the earlier choice.
TEST_F(Copies, ChoosingTheMusicFolderKeepsItOrSaysItIsGone) {
    const auto model = rig.make();
    const auto library = freshFolder("choice") / "Music Library";
    const std::string message = "Choose the folder your music player reads your music from.";

    model->chooseMusicInbox();
    ASSERT_EQ(rig.prompts->folderPanels.size(), 1u);
    EXPECT_EQ(rig.prompts->folderPanels[0].message, message);
    EXPECT_EQ(rig.prompts->folderPanels[0].button, "Choose");
    rig.prompts->answerFolder(library);
    EXPECT_EQ(model->errorMessage(), "Tolvane cannot find the folder Music Library. " + message);
    EXPECT_EQ(model->musicInboxChoice(), std::nullopt);
    EXPECT_FALSE(model->hasMusicInbox()) << "no music folder in a fresh home";

    std::filesystem::create_directories(library);
    model->chooseMusicInbox();
    rig.prompts->answerFolder(library / "");
    EXPECT_EQ(model->musicInboxChoice(), library);
    EXPECT_EQ(rig.takes->savedMusicInboxes, (std::vector<std::optional<std::filesystem::path>>{library}));
    EXPECT_TRUE(model->hasMusicInbox());

    model->chooseMusicInbox();
    rig.prompts->answerFolder(std::nullopt);
    EXPECT_EQ(model->musicInboxChoice(), library) << "cancelling keeps the choice";
}
