// Take control: the members of AppModel that start, watch and stop takes through the recorder tool
// and turn a take that has ended into at most one message, a reveal and the copy.

#include "model/AppModel.h"

#include "model/ClockText.h"
#include "model/FolderProblem.h"
#include "model/TraceMessages.h"
#include "platform/files/XdgFolders.h"
#include "recorder/Preflight.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "support/HomePath.h"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace tolvane {
namespace {

constexpr double pollSeconds = 0.5;

constexpr const char* notConnected = " is not connected. Check the cable, or pick another source.";
constexpr const char* stoppedAsItStarted =
    "The take was stopped as it started, so it holds no more than a moment.";
constexpr const char* stillSaving =
    "The take is still being saved. Wait a few seconds: it appears in your takes when it is done.";
constexpr const char* stoppedUnexpectedly =
    "The recorder stopped unexpectedly. The take up to that moment is in your takes folder.";
constexpr const char* writeFailed = "Part of this take did not reach the disk, so the file is shorter than "
                                    "your mix. Check the disk that holds the takes folder.";

/** Why the tool ended a take, and what the user reads: `before` + the device's name + `after`. */
struct EndReason {
    const char* code;
    const char* before;
    const char* after; ///< null: the message names no device
};

constexpr EndReason endReasons[] = {
    {"disk-full",
     "The disk ran out of space. Tolvane closed the take while it was still whole. Free some space, or "
     "choose another takes folder in Settings.",
     nullptr},
    {"source-quit", "", " quit, so the take ends there. The file is intact."},
    {"device-lost", "", " was disconnected. The take ends where the device left, and the file is intact."},
    {"rate-changed", "The sample rate of ",
     " changed, so Tolvane ended the take there. The file plays at the right speed. Start a new take to "
     "keep recording."},
    {"input-stalled", "",
     " stopped sending audio, so Tolvane ended the take where the audio stopped. Check the cable or the DJ "
     "app, then start a new take."},
    {"wav-limit",
     "The WAV take reached its 4 GB limit, so Tolvane closed it while it was still whole. CAF, the default "
     "format, has no limit.",
     nullptr},
};

std::optional<std::string> endMessage(const std::string& code, const std::string& deviceName) {
    for (const auto& reason : endReasons)
        if (code == reason.code)
            return reason.after ? reason.before + deviceName + reason.after : std::string(reason.before);
    return std::nullopt;
}

std::string gapMessage(std::int64_t gaps) {
    return "The take has " + std::to_string(gaps) + (gaps == 1 ? " gap" : " gaps") +
           ", for example where the computer slept. The rest of the file is intact.";
}

/**
    The takes folder could not be made or written into: the one failure of a start that the takes
    folder is to blame for, with the folder at fault when it is read-only.
*/
struct TakesFolderFailure : std::runtime_error {
    explicit TakesFolderFailure(const std::string& reason) : std::runtime_error(reason) {}
    explicit TakesFolderFailure(FolderProblem problem)
        : std::runtime_error(problem.words({})), problem(std::move(problem)) {}
    std::optional<FolderProblem> problem;
};

/** What the user reads when a take did not start for its takes folder; nothing for another failure. */
std::optional<std::string> takesFolderMessage(const std::exception_ptr& error,
                                              const std::filesystem::path& folder) {
    try {
        std::rethrow_exception(error);
    } catch (const TakesFolderFailure& failure) {
        const auto home = XdgFolders::home();
        const auto shown = HomePath::shortened(folder, home);
        if (!failure.problem)
            return "Tolvane cannot write to " + folder.string() +
                   ". Connect the drive, or choose another takes folder in Settings.";
        if (failure.problem->folder == folder)
            return "Tolvane cannot write to the takes folder " + shown +
                   ": it is read-only. Make it writable, or choose another takes folder in Settings.";
        return "Tolvane cannot make the takes folder " + shown + ": " + failure.problem->words(home) +
               ". Make that folder writable, or choose another takes folder in Settings.";
    } catch (...) {
        return std::nullopt;
    }
}

/**
    Whether the poll's view of the take moved: it appeared or went, or its pid, path, presence of
    statistics or frame count changed. The other statistics move on every poll and wake nobody.
*/
bool moved(const std::optional<RecorderState>& before, const std::optional<RecorderState>& now) {
    if (!before || !now)
        return before.has_value() != now.has_value();
    if (before->pid != now->pid || before->path != now->path)
        return true;
    if (!before->stats || !now->stats)
        return before->stats.has_value() != now->stats.has_value();
    return before->stats->frames != now->stats->frames;
}

bool sameTake(const RecorderState& a, const RecorderState& b) {
    return a.pid == b.pid && a.path == b.path;
}

} // namespace

void AppModel::start() {
    pollRecorder();
    reloadTakes();
    finishUnwatchedTake();
    const std::weak_ptr<AppModel> weak = weak_from_this();
    setStateTimer(executor_.repeating(pollSeconds, [weak] {
        if (const auto model = weak.lock())
            model->pollRecorder();
    }));
    setHardwareWatch(services_.hardware->watch([weak] {
        if (const auto model = weak.lock())
            model->hardwareChanged();
    }));
    startUpdateChecks();
}

void AppModel::pollRecorder() {
    auto current = services_.recorder->running();
    std::optional<RecorderState> ended;
    if (recorder_ && !current)
        ended = recorder_;
    if (moved(recorder_, current))
        setRecorder(current);
    std::string elapsed;
    if (current)
        elapsed = clockText(std::chrono::duration<double>(clock_.now() - current->startedAt).count());
    setMenuBarElapsed(std::move(elapsed));
    if (ended)
        endOfTake(*ended);
}

void AppModel::endOfTake(const RecorderState& ended) {
    lastEndedTake_ = ended;
    reloadTakes();
    // Another run of the application that watched the same take may have done its work already.
    if (services_.recorder->claimEndOfTake(ended.path) == RecorderStateStore::Claim::claimedBefore)
        return;
    if (revealAfterTake_)
        if (const auto newest = newestTake())
            services_.desktop->reveal({newest->url});
    finishTake(ended.path);
    copyEndedTake(ended);
}

void AppModel::finishUnwatchedTake() {
    // Stopped by the quit question, or ended by the tool after the application quit. A take still
    // recording is finished by the poll that sees it end.
    const auto take = services_.recorder->read(TolvanePaths::appTakeFile());
    if (!take || (recorder_ && recorder_->path == take->path))
        return;
    if (services_.recorder->claimEndOfTake(take->path) != RecorderStateStore::Claim::claimed)
        return;
    // A final state of a later take, of the terminal recorder, leaves this take's end unknown: no
    // message then. Nothing is revealed: the user did not end this take just now.
    const auto final = services_.recorder->read(TolvanePaths::lastTakeFile());
    if (!final || final->path == take->path || final->startedAt < take->startedAt)
        finishTake(take->path);
    copyEndedTake(*take);
}

void AppModel::copyEndedTake(const RecorderState& ended) {
    std::error_code error;
    if (std::filesystem::exists(ended.path, error))
        copyAfterTake(ended.path, ended.startedAt, takeCopy_, addToMusic_);
}

void AppModel::finishTake(const std::string& path) {
    // A tool that crashed or was killed wrote no final state; an older file may still lie there.
    const auto final = services_.recorder->read(TolvanePaths::lastTakeFile());
    if (!final || final->path != path) {
        showError(stoppedUnexpectedly);
        return;
    }
    if (final->stats && final->stats->writeFailed()) {
        showError(writeFailed);
        return;
    }
    if (final->endedBecause)
        if (auto message = endMessage(*final->endedBecause, final->deviceName)) {
            showError(std::move(message));
            return;
        }
    if (const std::int64_t gaps = final->stats ? final->stats->discontinuities : 0; gaps >= 1)
        showError(gapMessage(gaps));
}

void AppModel::record() {
    if (recorder_ || starting_)
        return;
    setShowsTakes(false);
    stopPlayback();
    if (!selected_) {
        if (detecting_ || !accessDecided_) {
            // The detection that ends with a source soon after this press starts the take.
            setRecordPressedAt(clock_.now());
            beginListening();
        } else {
            showError(nothingToRecord);
        }
        return;
    }
    if (!isPresent(*selected_)) {
        showError(sourceName() + notConnected);
        return;
    }
    refreshMicrophoneAccess();
    runPreflight(std::nullopt);
    if (!Preflight::canRecord(findings_)) {
        for (const auto& finding : findings_)
            if (finding.severity == PreflightFinding::Severity::blocker) {
                showError(finding.title + ". " + finding.advice);
                break;
            }
        return;
    }
    setStarting(true);
    stoppedWhileStarting_ = false;
    startTake(takesFolder_, format_, *selected_, channelPair(*selected_));
}

void AppModel::startTake(std::filesystem::path folder, TakeFormat format, SourceRef source,
                         std::optional<std::vector<int>> channels) {
    const SystemTime now = clock_.now();
    services_.background->run(
        executor_,
        [recorder = services_.recorder, folder, format, source, channels, now] {
            // Known first, the folder at fault is named: the tool's own error would blame the source.
            if (auto problem = FolderProblem::making(folder))
                throw TakesFolderFailure(std::move(*problem));
            try {
                std::filesystem::create_directories(folder);
            } catch (const std::exception& error) {
                throw TakesFolderFailure(std::string(error.what()));
            }
            return recorder->start(source, channels, format, TolvanePaths::newTakeURL(format, now, folder));
        },
        [weak = weak_from_this(), source, folder](Outcome<RecorderState> outcome) {
            if (const auto model = weak.lock())
                model->takeStarted(source, folder, outcome);
        });
}

void AppModel::takeStarted(const SourceRef& source, const std::filesystem::path& folder,
                           const Outcome<RecorderState>& outcome) {
    setStarting(false);
    const bool stopped = std::exchange(stoppedWhileStarting_, false);
    if (!outcome.succeeded()) {
        trace([&] { return TraceMessages::takeDidNotStart(outcome.error()); });
        // A stop that ended the tool before the start saw it up fails the start; the take itself
        // was seen, and the poll that sees it gone does its end-of-take work.
        if (const auto message = takesFolderMessage(outcome.error(), folder))
            showError(*message);
        else if (stopped)
            showError(stoppedAsItStarted);
        else
            showError("The take did not start. Check that " + sourceName() +
                      " is connected and playing, then press Record again. Details are in recorder.log in "
                      "Tolvane's support folder.");
        return;
    }
    const RecorderState& state = outcome.value();
    const auto current = services_.recorder->running();
    const bool stillRunning = current && sameTake(*current, state);
    // Polls may have seen this take start and end already: its end-of-take work is done, and
    // storing it again would do it twice. One that ended before any poll saw it still needs it.
    const bool endSeen = lastEndedTake_ && sameTake(*lastEndedTake_, state);
    if (stillRunning || !endSeen)
        setRecorder(state);
    trace([&] { return TraceMessages::takeStarted(state.path); });
    if (source.kind == SourceRef::Kind::device)
        if (const auto device = services_.audio->device(source.id))
            changeMemory([&](SourceMemory& memory) { memory.rememberRate(device->sampleRate, source); });
    if (!stillRunning && !endSeen)
        pollRecorder();
}

void AppModel::toggleTake() {
    if (!recorder_) {
        record();
        return;
    }
    stopTake();
}

void AppModel::stopTake() {
    if (recorder_)
        stopAskedOf_ = recorder_->path;
    if (starting_)
        stoppedWhileStarting_ = true;
    services_.background->run(
        executor_,
        [recorder = services_.recorder, timeout = stopTimeout_] { return recorder->stop(timeout); },
        [weak = weak_from_this()](Outcome<std::optional<RecorderState>> outcome) {
            const auto model = weak.lock();
            if (!model)
                return;
            if (!outcome.succeeded()) {
                model->trace([&] { return TraceMessages::takeStop(outcome.error()); });
                model->showError(stillSaving);
            }
            model->pollRecorder();
            model->reloadTakes();
        });
}

bool AppModel::takeEnding() const {
    return recorder_ && recorder_->path == stopAskedOf_;
}

DeckState AppModel::deckState() const {
    if (playing_)
        return {DeckState::Playing{playbackPosition_, playbackLength_, playbackPaused_}};
    if (recorder_)
        return {DeckState::Recording{recorder_->startedAt}};
    if (starting_)
        return {DeckState::Starting{}};
    if (detecting_)
        return {DeckState::Listening{}};
    if (!selected_)
        return {DeckState::NoSource{}};
    return {DeckState::Ready{}};
}

AppModel::StatusLine AppModel::statusLine() const {
    if (findings_.empty())
        return {"Listening for your mix", PreflightFinding::Severity::ok};
    const PreflightFinding* worst = &findings_.front();
    for (const auto& finding : findings_)
        if (finding.severity > worst->severity)
            worst = &finding;
    if (worst->severity != PreflightFinding::Severity::ok)
        return {worst->title, worst->severity};
    for (const auto& finding : findings_)
        if (finding.check == PreflightFinding::Check::level)
            return {"Ready. " + finding.title, PreflightFinding::Severity::ok};
    return {"Ready. ", PreflightFinding::Severity::ok};
}

void AppModel::hardwareChanged() {
    executor_.post([weak = weak_from_this()] {
        // Before the microphone question is settled a device change does nothing.
        if (const auto model = weak.lock(); model && model->accessDecided_)
            model->detectSources(false);
    });
}

void AppModel::applicationBecameActive() {
    refreshMicrophoneAccess();
}

} // namespace tolvane
