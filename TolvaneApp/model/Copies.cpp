#include "model/AppModel.h"

#include "model/FolderProblem.h"
#include "model/MusicLibrary.h"
#include "model/ScratchFolder.h"
#include "model/TraceMessages.h"
#include "platform/files/XdgFolders.h"
#include "support/HomePath.h"
#include "support/NumberFormat.h"
#include "takes/FormatRefused.h"
#include "takes/MusicInbox.h"
#include "takes/TakeExporter.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace tolvane {
namespace {

constexpr const char* chooseInboxMessage = "Choose the folder your music player reads your music from.";
constexpr const char* takeIsSaved = "The take is saved, but ";
constexpr const char* musicProblem =
    "it did not reach your music folder. Use Add to Music Folder in the takes list to try again.";
constexpr const char* exportDidNotFinish =
    "The export did not finish. Check that there is space where you saved it, then try again.";

std::string copyProblem(ExportFormat format) {
    return "its " + std::string(label(format)) + " copy did not finish. Export it from the takes list.";
}

/** The music folder is missing or read-only: the folder's own words, for the trace and the user. */
struct MusicFolderFailure : std::runtime_error {
    explicit MusicFolderFailure(FolderProblem problem)
        : std::runtime_error("the music folder " + problem.words({})), problem(std::move(problem)) {}
    FolderProblem problem;
};

std::string musicFolderProblem(const FolderProblem& problem) {
    const bool readOnly = problem.kind == FolderProblem::Kind::readOnly;
    return "it is not in your music folder: " + problem.words(XdgFolders::home()) +
           (readOnly ? ". Make that folder writable" : ". Make that folder") +
           ", or choose another one in Settings.";
}

/** The encoder does not take this take: another try would fail the same way, so say why. */
std::string refusedProblem(const FormatRefused& refused) {
    return "it cannot be added to your music folder: this computer cannot convert a take of " +
           NumberFormat::grouped(refused.channels) + (refused.channels == 1 ? " channel" : " channels") +
           " at " + NumberFormat::grouped(std::llround(refused.sampleRate)) + " Hz to " +
           std::string(label(refused.format)) + ".";
}

/** What the user reads when the music library did not get the take. */
std::string musicProblemOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MusicFolderFailure& failure) {
        return musicFolderProblem(failure.problem);
    } catch (const FormatRefused& refused) {
        return refusedProblem(refused);
    } catch (...) {
        return musicProblem;
    }
}

bool somethingAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

/** Everything a copy job needs, taken on the executor before it starts. */
struct CopyJob {
    std::filesystem::path take;
    /** Where the copy goes; none without a copy format. */
    std::optional<std::filesystem::path> copy;
    std::optional<ExportFormat> format;
    /** The AAC copy made earlier, handed to the music library again when no copy is asked for. */
    std::optional<std::filesystem::path> existing;
    /** The music folder, when the music library is to get the take. */
    std::optional<std::filesystem::path> inbox;
    /** The music library was asked for, and its folder is missing. */
    std::optional<FolderProblem> inboxMissing;
    std::string aacName;
    TakeTags tags;
};

/** What went wrong in a copy job: each error for the trace, and the one problem the user reads. */
struct CopyReport {
    std::exception_ptr copyError;
    std::exception_ptr musicError;
    std::optional<std::string> problem;
    /** Where the take was in the music folder before the job, which then left it as it was. */
    std::optional<std::filesystem::path> inMusicFolder;
};

/** Hands the take's AAC file to the music library: the one given, or one made for it now. */
void handOver(const CopyJob& job, std::optional<std::filesystem::path> musicFile, Exporter& exporter,
              Tagger& tagger, const std::function<void(double)>& progress) {
    // A file in the folder's tree stays where it is; any other needs the folder writable, which is
    // best known before a file is made for it.
    if (!musicFile || !MusicLibrary::holds(*job.inbox, *musicFile))
        if (auto problem = FolderProblem::writing(*job.inbox))
            throw MusicFolderFailure(std::move(*problem));
    std::optional<ScratchFolder> scratch;
    if (!musicFile) {
        scratch.emplace();
        musicFile = scratch->path() / job.aacName;
        exporter.exportTake(job.take, *musicFile, ExportFormat::aac, progress);
        tagger.tagAudioFile(*musicFile, job.tags);
    } else if (musicFile == job.existing) {
        // An AAC copy made earlier gets today's tags before it goes.
        tagger.tagAudioFile(*musicFile, job.tags);
    }
    MusicLibrary::addToMusic(*musicFile, job.inbox);
}

/** The copy, then the music library's file; a failed copy still lets the take reach the library. */
CopyReport runCopy(const CopyJob& job, Exporter& exporter, Tagger& tagger,
                   const std::function<void(double)>& progress) {
    CopyReport report;
    // Looked for before the copy is made, which may itself be the file the library lists.
    if (job.inbox)
        report.inMusicFolder = MusicLibrary::handedOver(*job.inbox, job.existing, job.aacName);
    auto musicFile = job.existing;
    if (job.copy) {
        try {
            std::filesystem::create_directories(job.copy->parent_path());
            exporter.exportTake(job.take, *job.copy, *job.format, progress);
            // Only an AAC copy carries tags and goes to the library itself.
            if (*job.format == ExportFormat::aac) {
                try {
                    tagger.tagAudioFile(*job.copy, job.tags);
                } catch (...) {
                    std::error_code ignored;
                    std::filesystem::remove(*job.copy, ignored);
                    throw;
                }
                musicFile = job.copy;
            }
        } catch (...) {
            report.copyError = std::current_exception();
            report.problem = copyProblem(*job.format);
        }
    }
    // A take the library lists already is not handed over again: players would list it twice.
    if (job.inbox && !report.inMusicFolder) {
        try {
            handOver(job, musicFile, exporter, tagger, progress);
        } catch (...) {
            report.musicError = std::current_exception();
        }
    } else if (job.inboxMissing) {
        report.musicError = std::make_exception_ptr(MusicFolderFailure(*job.inboxMissing));
    }
    if (report.musicError && !report.problem)
        report.problem = musicProblemOf(report.musicError);
    return report;
}

} // namespace

std::filesystem::path AppModel::copiesFolder() const {
    return takesFolder_ / copiesFolderName;
}

bool AppModel::hasMusicInbox() const {
    return MusicLibrary::musicInboxFolder(musicInboxChoice_).has_value();
}

void AppModel::chooseMusicInbox() {
    services_.prompts->chooseFolder(
        {chooseInboxMessage, "Choose"},
        [weak = weak_from_this()](std::optional<std::filesystem::path> picked) {
            const auto model = weak.lock();
            if (!model || !picked)
                return;
            const auto found =
                MusicInbox::resolve(*picked, [](const auto& path) { return somethingAt(path); });
            if (!found) {
                const auto folder = picked->has_filename() ? *picked : picked->parent_path();
                model->showError("Tolvane cannot find the folder " + folder.filename().string() +
                                 ". Choose the folder your music player reads your music from.");
                return;
            }
            model->services_.takes->saveMusicInbox(*found);
            model->setMusicInboxChoice(*found);
        });
}

void AppModel::copyAfterTake(const std::filesystem::path& take, SystemTime recorded,
                             std::optional<ExportFormat> format, bool music) {
    // The folder is looked for only when the library is asked for.
    const auto inbox = music ? MusicLibrary::musicInboxFolder(musicInboxChoice_) : std::nullopt;
    std::optional<FolderProblem> inboxMissing;
    if (music && !inbox)
        inboxMissing =
            FolderProblem{FolderProblem::Kind::missing, MusicLibrary::missingFolder(musicInboxChoice_)};
    if (!format && !inbox) {
        if (inboxMissing) {
            trace([&] {
                return TraceMessages::musicFailed(std::make_exception_ptr(MusicFolderFailure(*inboxMissing)));
            });
            showError(takeIsSaved + musicFolderProblem(*inboxMissing));
        }
        return;
    }
    if (exporting_.contains(take))
        return;
    CopyJob job;
    job.take = take;
    job.format = format;
    if (format)
        job.copy = copiesFolder() / TakeExporter::suggestedName(take, *format);
    else
        job.existing = aacCopy(take);
    job.inbox = inbox;
    job.inboxMissing = inboxMissing;
    job.aacName = TakeExporter::suggestedName(take, ExportFormat::aac);
    job.tags = TakeTags::of(recorded, djName_, std::nullopt, services_.app->iconPNG());
    beginJob(take);
    services_.background->run(
        executor_,
        [job = std::move(job), exporter = services_.exporter, tagger = services_.tagger,
         progress = progressOf(take)] { return runCopy(job, *exporter, *tagger, progress); },
        [weak = weak_from_this(), take, format](const Outcome<CopyReport>& outcome) {
            const auto model = weak.lock();
            if (!model)
                return;
            const auto report =
                outcome.succeeded()
                    ? outcome.value()
                    : CopyReport{outcome.error(), nullptr, format ? copyProblem(*format) : musicProblem, {}};
            if (report.copyError)
                model->trace([&] { return TraceMessages::copyFailed(report.copyError); });
            if (report.musicError)
                model->trace([&] { return TraceMessages::musicFailed(report.musicError); });
            model->finishCopy(take, report.problem);
            if (report.inMusicFolder && !report.problem)
                model->showError("The take is in your music folder already: " +
                                 HomePath::shortened(*report.inMusicFolder, XdgFolders::home()) + ".");
        });
}

std::filesystem::path AppModel::existingCopy(const std::filesystem::path& take) const {
    if (takeCopy_ && *takeCopy_ != ExportFormat::aac) {
        const auto candidate = copiesFolder() / TakeExporter::suggestedName(take, *takeCopy_);
        if (somethingAt(candidate))
            return candidate;
    }
    return aacCopy(take).value_or(take);
}

std::optional<std::filesystem::path> AppModel::aacCopy(const std::filesystem::path& take) const {
    const auto candidate = copiesFolder() / TakeExporter::suggestedName(take, ExportFormat::aac);
    if (somethingAt(candidate) && services_.exporter->isAAC(candidate))
        return candidate;
    return std::nullopt;
}

void AppModel::exportTake(const Take& take, ExportFormat format) {
    if (exporting_.contains(take.url))
        return;
    std::error_code ignored;
    std::filesystem::create_directories(copiesFolder(), ignored);
    services_.prompts->chooseSaveLocation(
        {TakeExporter::suggestedName(take.url, format), copiesFolder()},
        [weak = weak_from_this(), take, format](std::optional<std::filesystem::path> destination) {
            const auto model = weak.lock();
            // Another job may have started while the panel was open.
            if (!model || !destination || model->exporting_.contains(take.url))
                return;
            model->beginJob(take.url);
            std::optional<TakeTags> tags;
            if (format == ExportFormat::alac || format == ExportFormat::aac)
                tags =
                    TakeTags::of(take.created, model->djName_, std::nullopt, model->services_.app->iconPNG());
            model->services_.background->run(
                model->executor_,
                [take = take.url, destination = *destination, format, tags,
                 exporter = model->services_.exporter, tagger = model->services_.tagger,
                 progress = model->progressOf(take.url)] {
                    exporter->exportTake(take, destination, format, progress);
                    if (tags)
                        tagger->tagAudioFile(destination, *tags);
                },
                [weak, take = take.url, destination = *destination](const Outcome<std::monostate>& outcome) {
                    if (const auto model = weak.lock())
                        model->finishExport(take, destination, outcome);
                });
        });
}

void AppModel::finishExport(const std::filesystem::path& take, const std::filesystem::path& destination,
                            const Outcome<std::monostate>& result) {
    endJob(take);
    if (result.succeeded()) {
        services_.desktop->reveal({destination});
        return;
    }
    trace([&] { return TraceMessages::exportFailed(result.error()); });
    showError(exportDidNotFinish);
}

void AppModel::beginJob(const std::filesystem::path& take) {
    auto entries = exporting_;
    entries[take] = 0;
    setExporting(std::move(entries));
}

void AppModel::endJob(const std::filesystem::path& take) {
    auto entries = exporting_;
    entries.erase(take);
    setExporting(std::move(entries));
}

std::function<void(double)> AppModel::progressOf(const std::filesystem::path& take) {
    return [&executor = executor_, weak = weak_from_this(), take](double fraction) {
        executor.post([weak, take, fraction] {
            if (const auto model = weak.lock())
                model->updateProgress(fraction, take);
        });
    };
}

void AppModel::updateProgress(double fraction, const std::filesystem::path& take) {
    const auto entry = exporting_.find(take);
    if (entry == exporting_.end())
        return;
    auto entries = exporting_;
    entries[take] = fraction;
    setExporting(std::move(entries));
}

void AppModel::finishCopy(const std::filesystem::path& take, const std::optional<std::string>& problem) {
    endJob(take);
    if (problem)
        showError(takeIsSaved + *problem);
}

} // namespace tolvane
