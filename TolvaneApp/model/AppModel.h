#pragma once

#include "model/DeckState.h"
#include "model/ListeningPass.h"
#include "model/MeterLevels.h"
#include "model/Outcome.h"
#include "model/Subscription.h"
#include "model/TakeTags.h"
#include "model/TraceLog.h"
#include "model/ports/Services.h"
#include "online/Mixcloud.h"
#include "online/UpdateCheck.h"
#include "platform/files/TakeFormat.h"
#include "recorder/PreflightFinding.h"
#include "recorder/RecorderState.h"
#include "sources/RankedSource.h"
#include "sources/SourceMemory.h"
#include "sources/SourceRef.h"
#include "support/Clock.h"
#include "support/Executor.h"
#include "takes/ExportFormat.h"
#include "takes/Take.h"
#include "takes/TakeOverview.h"
#include "takes/TakesFolderSetting.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tolvane {

/**
    The application's one model object: every field the windows show and every action they call.
    Made by make() from the Services and the executor and clock, held by shared_ptr; making it reads
    the stored settings, the keychain's Mixcloud account, the login item, the stored folders and the
    source memory, and starts nothing. Whatever is missing or unreadable falls back to its default
    silently.

    Everything runs on the executor: every field is read and written there, and so are the
    observers. Blocking work goes to the BackgroundRunner and comes back with post().

    Observation: observe() calls back after each assignment of one field that changed its value;
    assigning an equal value stores it silently. The fields whose values the views cannot compare
    (sources, recorder, memory, playingTags, meter, hardwareWatch, holdSince) call back on every
    assignment. The settings write their preference on every assignment, also of an unchanged
    value, right after storing it; while isSample is on nothing is written. firstChannel is written
    only by the choice of a first channel, never by assigning the field.

    The model owns its timers, captures, watch and player: clearing or replacing a field releases
    what it held, and destroying the model releases them all. Not copyable.
*/
class AppModel : public std::enable_shared_from_this<AppModel> {
public:
    /** One per stored field, in declaration order. */
    enum class Field {
        sources,
        selected,
        selectionIsManual,
        detecting,
        recorder,
        levels,
        history,
        findings,
        takes,
        errorMessage,
        microphoneAllowed,
        format,
        takeCopy,
        addToMusic,
        djName,
        musicInboxChoice,
        showsTakes,
        overviews,
        readingOverviews,
        mixcloudPages,
        mixcloudUser,
        mixcloudPrivate,
        takesFolder,
        isAdvanced,
        didSetup,
        autoPick,
        revealAfterTake,
        confirmStop,
        hotkeyEnabled,
        showsMenuBarItem,
        deckMotion,
        checksForUpdates,
        checkingForUpdates,
        updateTimer,
        showsSettings,
        opensAtLogin,
        allowsURLControl,
        firstChannel,
        menuBarElapsed,
        recordPressedAt,
        hardwareChangedWhileDetecting,
        starting,
        isSample,
        lastKnownName,
        meter,
        meterUsers,
        meterTimer,
        stateTimer,
        holdSince,
        clipUntil,
        windowPeak,
        windowStart,
        memory,
        hardwareWatch,
        listening,
        accessDecided,
        playing,
        playbackPosition,
        playbackLength,
        playbackPaused,
        playbackLevels,
        playbackHistory,
        player,
        playbackTimer,
        playingTags,
        exporting,
        connectingMixcloud,
        mixcloudDisconnectFailure,
    };
    static constexpr std::size_t fieldCount = static_cast<std::size_t>(Field::mixcloudDisconnectFailure) + 1;

    /** When each held peak was last raised. */
    struct HoldDates {
        SystemTime left;
        SystemTime right;
    };

    using Observer = std::function<void()>;

    /** The length of the level histories: 20 s at 30 values a second. */
    static constexpr std::size_t historyLength = 600;

    /** Throws std::invalid_argument when a service is missing. */
    static std::shared_ptr<AppModel> make(Services services, Executor& executor, Clock& clock);
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    [[nodiscard]] Subscription observe(Field field, Observer observer);

    // The stored fields, in declaration order.
    const std::vector<RankedSource>& sources() const { return sources_; }
    void setSources(std::vector<RankedSource> value);
    const std::optional<SourceRef>& selected() const { return selected_; }
    void setSelected(std::optional<SourceRef> value);
    bool selectionIsManual() const { return selectionIsManual_; }
    void setSelectionIsManual(bool value);
    bool detecting() const { return detecting_; }
    void setDetecting(bool value);
    const std::optional<RecorderState>& recorder() const { return recorder_; }
    void setRecorder(std::optional<RecorderState> value);
    const MeterLevels& levels() const { return levels_; }
    void setLevels(MeterLevels value);
    const std::vector<float>& history() const { return history_; }
    void setHistory(std::vector<float> value);
    const std::vector<PreflightFinding>& findings() const { return findings_; }
    /** Traces the source line after a change to a different list; an equal list is stored silently. */
    void setFindings(std::vector<PreflightFinding> value);
    const std::vector<Take>& takes() const { return takes_; }
    void setTakes(std::vector<Take> value);
    /** The one message for the user; set through showError(). */
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool microphoneAllowed() const { return microphoneAllowed_; }
    void setMicrophoneAllowed(bool value);
    TakeFormat format() const { return format_; }
    void setFormat(TakeFormat value);
    const std::optional<ExportFormat>& takeCopy() const { return takeCopy_; }
    void setTakeCopy(std::optional<ExportFormat> value);
    bool addToMusic() const { return addToMusic_; }
    void setAddToMusic(bool value);
    const std::string& djName() const { return djName_; }
    void setDjName(std::string value);
    const std::optional<std::filesystem::path>& musicInboxChoice() const { return musicInboxChoice_; }
    void setMusicInboxChoice(std::optional<std::filesystem::path> value);
    bool showsTakes() const { return showsTakes_; }
    void setShowsTakes(bool value);
    const std::map<std::filesystem::path, TakeOverview>& overviews() const { return overviews_; }
    void setOverviews(std::map<std::filesystem::path, TakeOverview> value);
    const std::set<std::filesystem::path>& readingOverviews() const { return readingOverviews_; }
    void setReadingOverviews(std::set<std::filesystem::path> value);
    /** Show page address by take file name. */
    const std::map<std::string, std::string>& mixcloudPages() const { return mixcloudPages_; }
    void setMixcloudPages(std::map<std::string, std::string> value);
    /** Read from the keychain the first time it is asked for, so a start that shows no Mixcloud
        row never waits on the keychain. */
    const std::optional<std::string>& mixcloudUser() const;
    void setMixcloudUser(std::optional<std::string> value);
    bool mixcloudPrivate() const { return mixcloudPrivate_; }
    void setMixcloudPrivate(bool value);
    const std::filesystem::path& takesFolder() const { return takesFolder_; }
    void setTakesFolder(std::filesystem::path value);
    bool isAdvanced() const { return isAdvanced_; }
    void setIsAdvanced(bool value);
    bool didSetup() const { return didSetup_; }
    void setDidSetup(bool value);
    bool autoPick() const { return autoPick_; }
    void setAutoPick(bool value);
    bool revealAfterTake() const { return revealAfterTake_; }
    void setRevealAfterTake(bool value);
    bool confirmStop() const { return confirmStop_; }
    void setConfirmStop(bool value);
    bool hotkeyEnabled() const { return hotkeyEnabled_; }
    void setHotkeyEnabled(bool value);
    bool showsMenuBarItem() const { return showsMenuBarItem_; }
    void setShowsMenuBarItem(bool value);
    bool deckMotion() const { return deckMotion_; }
    void setDeckMotion(bool value);
    bool checksForUpdates() const { return checksForUpdates_; }
    void setChecksForUpdates(bool value);
    bool checkingForUpdates() const { return checkingForUpdates_; }
    void setCheckingForUpdates(bool value);
    const TimerHandle& updateTimer() const { return updateTimer_; }
    void setUpdateTimer(TimerHandle value);
    bool showsSettings() const { return showsSettings_; }
    void setShowsSettings(bool value);
    /** The login item's status is enabled; changed only through setOpensAtLogin() below. */
    bool opensAtLogin() const { return opensAtLogin_; }
    bool allowsURLControl() const { return allowsURLControl_; }
    void setAllowsURLControl(bool value);
    /** First input channel (1-based) of the channel pair, by source identifier. */
    const std::map<std::string, std::int64_t>& firstChannel() const { return firstChannel_; }
    void setFirstChannel(std::map<std::string, std::int64_t> value);
    const std::string& menuBarElapsed() const { return menuBarElapsed_; }
    void setMenuBarElapsed(std::string value);
    const std::optional<SystemTime>& recordPressedAt() const { return recordPressedAt_; }
    void setRecordPressedAt(std::optional<SystemTime> value);
    bool hardwareChangedWhileDetecting() const { return hardwareChangedWhileDetecting_; }
    void setHardwareChangedWhileDetecting(bool value);
    bool starting() const { return starting_; }
    void setStarting(bool value);
    bool isSample() const { return isSample_; }
    void setIsSample(bool value);
    const std::string& lastKnownName() const { return lastKnownName_; }
    void setLastKnownName(std::string value);
    AudioCapture* meter() const { return meter_.get(); }
    void setMeter(std::unique_ptr<AudioCapture> value);
    std::int64_t meterUsers() const { return meterUsers_; }
    void setMeterUsers(std::int64_t value);
    const TimerHandle& meterTimer() const { return meterTimer_; }
    void setMeterTimer(TimerHandle value);
    const TimerHandle& stateTimer() const { return stateTimer_; }
    void setStateTimer(TimerHandle value);
    const HoldDates& holdSince() const { return holdSince_; }
    void setHoldSince(HoldDates value);
    SystemTime clipUntil() const { return clipUntil_; }
    void setClipUntil(SystemTime value);
    float windowPeak() const { return windowPeak_; }
    void setWindowPeak(float value);
    SystemTime windowStart() const { return windowStart_; }
    void setWindowStart(SystemTime value);
    const SourceMemory& memory() const { return memory_; }
    void setMemory(SourceMemory value);
    const HardwareWatcher::Watch* hardwareWatch() const { return hardwareWatch_.get(); }
    void setHardwareWatch(std::unique_ptr<HardwareWatcher::Watch> value);
    /** This run's listening task has started; never cleared. */
    bool listening() const { return listening_; }
    void setListening(bool value);
    bool accessDecided() const { return accessDecided_; }
    void setAccessDecided(bool value);
    const std::optional<Take>& playing() const { return playing_; }
    void setPlaying(std::optional<Take> value);
    double playbackPosition() const { return playbackPosition_; }
    void setPlaybackPosition(double value);
    double playbackLength() const { return playbackLength_; }
    void setPlaybackLength(double value);
    bool playbackPaused() const { return playbackPaused_; }
    void setPlaybackPaused(bool value);
    const MeterLevels& playbackLevels() const { return playbackLevels_; }
    void setPlaybackLevels(MeterLevels value);
    const std::vector<float>& playbackHistory() const { return playbackHistory_; }
    void setPlaybackHistory(std::vector<float> value);
    Player* player() const { return player_.get(); }
    void setPlayer(std::unique_ptr<Player> value);
    const TimerHandle& playbackTimer() const { return playbackTimer_; }
    void setPlaybackTimer(TimerHandle value);
    const std::optional<TakeTags>& playingTags() const { return playingTags_; }
    void setPlayingTags(std::optional<TakeTags> value);
    /** Progress 0 to 1 of the running copy, export or post, by take file. */
    const std::map<std::filesystem::path, double>& exporting() const { return exporting_; }
    void setExporting(std::map<std::filesystem::path, double> value);

    /**
        Sets the message for the user, telling observers only when it differs from the current one,
        and traces every text, also a repeated one; nothing clears it.
    */
    void showError(std::optional<std::string> message);
    /**
        Tells the user what a desktop action could not do, in DesktopMessages' words, unless another
        message waits to be seen, and traces why. Every failure of the desktop services comes here,
        whichever window asked: make() has them handed over through the executor for as long as the
        model lives.
    */
    void desktopFailed(const DesktopFailure& failure);
    /** The display name of the current source; "No source" without one. */
    std::string sourceName() const;
    /** The entry of `sources` for the chosen source, the first such; null without one. */
    const RankedSource* selectedSource() const;
    /** The takes folder is the default one: the Music folder plus "Tolvane". */
    bool takesFolderIsDefault() const;
    /** The level history the deck shows: the playback's while a take is on the deck. */
    const std::vector<float>& deckHistory() const;
    /**
        The posted Mixcloud page of a take file, when its stored address is an https page on
        Mixcloud's web origin (Mixcloud::isShowPage); any other stored text counts as no page.
    */
    std::optional<std::string> mixcloudPage(const std::filesystem::path& take) const;
    /**
        Forgets every remembered source choice (the remembered rates stay), saves that, unmarks the
        choice as manual and detects again once this call has returned. A failed save is ignored.
    */
    void forgetSourceChoices();

    // Take control.

    /** The status line's text and the severity it is coloured by. */
    struct StatusLine {
        std::string text;
        PreflightFinding::Severity severity = PreflightFinding::Severity::ok;
        bool operator==(const StatusLine&) const = default;
    };

    /** How long a stop waits for the recorder tool to finish its take. */
    static constexpr double defaultStopTimeout = 15;
    /** What Record says when there is no source and none is being looked for. */
    static constexpr const char* nothingToRecord =
        "There is nothing to record from yet. Choose a source, or press SETUP at the top of the window.";

    /**
        Once, right after make(): polls the recorder at once (a take left running by an earlier run
        shows straight away), lists the takes, gives a take that this application started and
        that ended while no run of it watched its end-of-take work without the reveal (once, across
        runs), polls every half second, watches the device list and starts the update checks. The
        timer and the watch hold the model weakly.
    */
    void start();
    /**
        Reads the running take. `recorder` is assigned only when the take appeared or went, or its
        pid, path, presence of statistics or frame count moved; `menuBarElapsed` only when its text
        moved. A take that was seen and is gone now gets the end-of-take work, once: the takes
        listed again, the newest take revealed when revealAfterTake is on, finishTake(), and the
        copy when the file is still there; not when another run has done the work of this take.
    */
    void pollRecorder();
    /** Turns last-take.json into at most one message about the take at `path` that has just ended. */
    void finishTake(const std::string& path);
    /**
        The Record action. Silent while a take runs or starts; otherwise leaves the takes page and
        stops playback, then refuses with a message when there is no source (or notes the press
        and begins listening while the source cannot be known yet), when the source is not
        connected, or when the preflight blocks. Else `starting` turns on and the take is started
        in the background; the outcome comes back to the executor.
    */
    void record();
    /** Stops the running take; records when none runs. Never asks. */
    void toggleTake();
    /**
        Asks the running take to end, in the background, and polls once the stop has returned;
        the poll then does the end-of-take work. A take still finalizing at the time-out gets a
        message, and a later poll finishes it. Nothing the views read marks the take as stopping:
        calling again sends another stop.
    */
    void stopTake();
    /** Whether a stop was asked of the take that records, which then is ending, not recording on. */
    bool takeEnding() const;
    DeckState deckState() const;
    /** The findings in one line: the worst of them, or "Ready. " and the level's title when all are ok. */
    StatusLine statusLine() const;
    /** The device list changed: detects again, once the microphone question is settled. */
    void hardwareChanged();
    /**
        The application shell calls this each time the application becomes active (its handler
        holding the model weakly): the microphone permission is read again.
    */
    void applicationBecameActive();
    /** Shortens the stop's wait for tests; the application keeps defaultStopTimeout. */
    void setStopTimeout(double seconds) { stopTimeout_ = seconds; }

    // Source detection and selection.
    /**
        Finds the sources and chooses one. `explicitRequest` when somebody asked for this detection
        (a detect button, the setup guide, forgetting the choices, the first listening), false for
        the automatic ones after a device change. Before the microphone question is settled it only
        begins listening; while a take runs it only takes the take's source. Otherwise it listens
        for ListeningPass::seconds, then ranks, chooses, rebuilds the findings and turns a recent
        Record press into a take; `detecting` is true meanwhile. Only one detection listens at a
        time: an explicit request during one is dropped, and any number of automatic ones fold into
        one more detection after it. Ending the model meanwhile ends the detection quietly.
    */
    void detectSources(bool explicitRequest);
    /** Listens to `devices` and the applications; `done` runs on the executor unless the model ends first. */
    void listenForSources(const std::vector<AudioDevice>& devices, ListeningPass::Done done);
    /**
        Chooses `source` (none clears the choice), by hand or not; keeps the name of a source that
        was seen, and reopens the meter on a new source while it is held.
    */
    void selectSource(std::optional<SourceRef> source, bool manual);
    /** A source chosen by hand: selected, remembered for the gear of the last detection, and checked. */
    void rememberChoice(const SourceRef& source);
    /** Whether the source can be recorded now: the device is connected, or the application runs. */
    bool isPresent(const SourceRef& source) const;
    /**
        Input channels of the chosen source: a device's own, an application's tap device's while
        the meter is open; 0 when unknown or with no source.
    */
    std::int64_t sourceChannelCount() const;
    /** The first channel (1-based) of the chosen source's pair; 1 without an entry or a source. */
    std::int64_t selectedFirstChannel() const;
    /**
        Chooses the first channel of the pair for the chosen source, stores the whole map in the
        preferences and reopens the meter while it is held. Nothing without a source.
    */
    void setFirstChannel(std::int64_t first);

    // Pre-take level meter.
    /** One more view shows the levels; the first one opens the meter. Nothing while isSample is on. */
    void retainMeter();
    /** One view less; the meter closes when none is left, and the count never goes below 0. */
    void releaseMeter();
    /**
        (Re)opens the meter on the chosen source and ticks 30 times a second. A source that cannot
        be opened is traced and reported to the user; the ticks then find no meter and do nothing.
    */
    void startMeter();
    /** Closes the meter; the levels and every entry of the history drop to the floor. */
    void stopMeter();
    /** One step of the meter: levels with their fall, held peaks, clip lamp, history, preflight window. */
    void meterTick();
    /** The two 1-based channels the meter and a take capture; none for the capture's own choice. */
    std::optional<std::vector<int>> channelPair(const SourceRef& source) const;

    // Microphone access.
    /**
        Starts this run's one listening: the explainer when the system has not asked yet, the
        system's question, the answer stored and traced, then an explicit detection. Nothing when
        it started already or while isSample is on. Holds the model until the detection starts.
    */
    void beginListening();
    /** Reads the permission again; when it moved, stores it and rebuilds the findings. */
    void refreshMicrophoneAccess();

    // Preflight findings.
    /**
        Rebuilds `findings` from the chosen source, the level (`peakDB`, else the one the last
        listening pass heard), the sample rate, the free space and the takes drive.
    */
    void runPreflight(std::optional<float> peakDB);
    /** The name of the removable drive of the takes folder when it is not plugged in. */
    std::optional<std::string> missingTakesVolume() const;

    // Takes folder, takes list and overviews.

    /**
        Stores the takes folder (forgetting it when it is the default one), gives up the access held
        to the folder stored at start-up once another folder is chosen, and lists the takes again.
        Runs after every assignment of takesFolder; nothing in sample mode.
    */
    void saveTakesFolder();
    /** Lists the takes folder again, leaving out the take being recorded; nothing in sample mode. */
    void reloadTakes();
    /**
        Loads the take's overview in the background unless it is loaded or loading already. A take
        whose overview cannot be read is traced and may be asked for again; nothing in sample mode.
    */
    void loadOverview(const Take& take);
    /** Shows the newest take in the file manager, or opens the takes folder (made first) without one. */
    void showTakesFolder();
    /** The Settings Choose button: asks for a folder, starting in the takes folder, and makes it the takes
     * folder. */
    void chooseTakesFolder();
    /** The take made last; the first listed among equal dates; none without takes. */
    std::optional<Take> newestTake() const;
    /**
        Moves the take file to the trash, stopping its playback first when it is on the deck, and
        lists the takes again; a failure is shown and leaves the list as it was.
    */
    void trashTake(const std::filesystem::path& take);

    // Links.

    /**
        What became of a link, for the start that handed it over: none when what the link names
        holds or is under way (record: a take records or starts; stop: no take records, or it is
        ending; play: the newest take plays or pauses; any other verb: its view is shown), else one
        line in the window's words saying why it does not.
    */
    using LinkAnswer = std::function<void(std::optional<std::string> refusal)>;

    /**
        Acts on a `tolvane:` link (its host names the action) when allowsURLControl is on; while it
        is off every link is refused with a message. Every link is traced first. A link of another
        scheme asks nothing of us: it is taken as a link without a host. With links allowed, a link
        that names no verb does nothing and shows nothing; its answer names it and the links there
        are.

        `answer` is called once: at once, except for a record that waits for the source that
        listening picks, which is answered when that detection ends. An answer still waiting when
        the model ends is dropped uncalled. None: nobody waits to hear.
    */
    void handleLink(const std::string& link, LinkAnswer answer);
    /** The trace's line for a link, which every link gets, also those the window acts on itself. */
    void traceLink(const std::string& link);
    /**
        The host of a `tolvane:` link (the scheme in any letter case, as schemes are read) as the
        link spells it, escapes and letter case kept; none for a link without one or of another
        scheme.
    */
    static std::optional<std::string> linkHost(const std::string& link);

    // Sample state.

    /**
        A model in sample mode for the snapshots: a detected interface and a DJ app, the interface
        chosen, its findings, and levels with a history that looks like music (none when `silent`).
        It writes no preferences, lists no folder and loads nothing in the background.
    */
    static std::shared_ptr<AppModel> sampleModel(Services services, Executor& executor, Clock& clock,
                                                 bool advanced, bool silent);
    /** Puts a made-up take on the deck, part-way through; no player runs. */
    void showSamplePlayback();
    /**
        Lists the take files of `folder` with their overviews, computed here on the calling thread;
        with `playing`, the newest goes on the deck at 40 %.
    */
    void loadSampleTakes(const std::filesystem::path& folder, bool playing);

    // Copies and exports.
    /** The folder inside the takes folder that copies go to. */
    static constexpr const char* copiesFolderName = "Copies";

    /** An import folder of the music library is found for musicInboxChoice (or the default one). */
    bool hasMusicInbox() const;
    /**
        The Settings button: asks for a folder and keeps the import folder found in it, or, when
        there is none, tells the user and keeps the earlier choice.
    */
    void chooseMusicInbox();
    /**
        Copies a take in the background: a copy in `format` into the copies folder (AAC copies
        tagged), and, when `music` is asked for and an import folder is found, a tagged AAC file to
        the music library (the AAC copy itself, or else a temporary one). Take control calls it when
        a take has ended (its start time, takeCopy and addToMusic), the takes list's Add to Music
        with the take's creation date, no format and true. Nothing when there is nothing to do or a
        job for the take runs. A failure is traced and reported once, the take itself untouched.
    */
    void copyAfterTake(const std::filesystem::path& take, SystemTime recorded,
                       std::optional<ExportFormat> format, bool music);
    /** The take's copy in the copies folder (in the takeCopy format, else AAC), or the take itself. */
    std::filesystem::path existingCopy(const std::filesystem::path& take) const;
    /** The take's copy in the copies folder when it holds AAC (not Apple Lossless under that name). */
    std::optional<std::filesystem::path> aacCopy(const std::filesystem::path& take) const;
    /**
        Export As: asks where to save (the copies folder first), then exports in the background,
        Apple Lossless and AAC tagged, and shows the file in the file manager; a failure is traced
        and reported. Nothing while a job for the take runs.
    */
    void exportTake(const Take& take, ExportFormat format);
    /** Sets the progress of the take's job, only while the job has its entry in `exporting`. */
    void updateProgress(double fraction, const std::filesystem::path& take);
    /** Ends a copy job: removes its entry and reports the problem, when there is one. */
    void finishCopy(const std::filesystem::path& take, const std::optional<std::string>& problem);

    // Mixcloud posting.
    /**
        The Settings Connect button: signs in through the browser, directly with the user's own app
        credentials, else through the product server once it answers; the account's name then
        shows in mixcloudUser. Returns at once; a failure is traced and reported.
    */
    void connectMixcloud(std::optional<Mixcloud::App> app);
    /** A sign-in runs: another Connect is ignored until it ends. */
    bool connectingMixcloud() const { return connectingMixcloud_; }
    void setConnectingMixcloud(bool value);
    /** The user's own Mixcloud app credentials, when the keychain holds them. */
    std::optional<Mixcloud::App> storedMixcloudApp() const;
    /**
        The Settings Disconnect button: removes the account from the keychain, then forgets its
        name. A removal that fails keeps the account connected, since the token stays stored and
        would sign it in again at the next start, and leaves the reason in
        mixcloudDisconnectFailure until the next Disconnect or sign-in.
    */
    void disconnectMixcloud();
    /** Why the last Disconnect left the account connected; nothing after one that worked. */
    const std::optional<std::string>& mixcloudDisconnectFailure() const { return mixcloudDisconnectFailure_; }
    void setMixcloudDisconnectFailure(std::optional<std::string> value);
    /**
        Posts a take: without a connected account it connects instead; else it asks for the show's
        name and then, in the background, sends a tagged AAC file of the take (a copy of its AAC
        copy, or a fresh export) with the show, its progress in `exporting`. Nothing while a job for
        the take runs.
    */
    void postToMixcloud(const Take& take);
    /** The prompt for a post's name, with `defaultName` in its text field; the snapshots draw it too. */
    static Prompts::Alert postNameAlert(const std::string& defaultName, bool unlisted);
    /** Asks for the post's name; `answer` gets the text as typed after Post, nothing after Cancel. */
    void askPostName(const std::string& defaultName, bool unlisted,
                     std::function<void(std::optional<std::string>)> answer);
    /**
        Ends a post: removes its entry; keeps and opens the show page, or traces and reports the
        failure, reading the account back from the keychain, since a refused token signs it out.
    */
    void finishPost(const std::filesystem::path& take, const Outcome<std::string>& result);

    // Update checks.
    /** The preference of the moment the last counted update check finished (a date). */
    static constexpr const char* lastUpdateCheckKey = "lastUpdateCheck";
    /** The quiet check runs at most once in this many seconds. */
    static constexpr double updateCheckInterval = 86400;
    /** The due test repeats this often, in seconds. */
    static constexpr double updateDueTestInterval = 3600;
    /** The first due test runs this many seconds after start-up. */
    static constexpr double firstUpdateDueTest = 30;

    /**
        Schedules the quiet check: a due test firstUpdateDueTest seconds from now (holding the
        model until then) and one every updateDueTestInterval (without holding it). Replaces the
        timer of an earlier call. Nothing while isSample is on.
    */
    void startUpdateChecks();
    /**
        The user's check: runs whatever checksForUpdates says, also during a take, always writes
        lastUpdateCheck and always shows its outcome. A request while one runs is dropped;
        checkingForUpdates is true meanwhile.
    */
    void checkForUpdates();
    /**
        Starts a quiet check when it is allowed, no take runs, no check of the user's runs and
        updateCheckInterval has passed since lastUpdateCheck (a date in the future waits).
    */
    void checkForUpdatesIfDue();
    /**
        Checks without a flag of its own. A failed or rejected check leaves lastUpdateCheck as it
        was, so the next due test tries again; any other result writes it, and only an available
        release is shown, and only when no take runs by then.
    */
    void checkForUpdatesQuietly();
    /** The alert for a result; a quiet check shows only an available release. */
    void presentUpdateResult(const UpdateCheck& result, bool userInitiated);

    // Playback and now playing.
    /**
        Puts the take on the deck and plays it, or pauses and resumes it when it is on the deck
        already. Refused with a message while a take records or starts, and with another when the
        file cannot be played; the take before it has stopped by then.
    */
    void play(const Take& take);
    /** Pauses or resumes the take on the deck; nothing without one. */
    void togglePause();
    /** Moves playback to `fraction` of the take, held within 0 and 0.999; the pause stays. */
    void seek(double fraction);
    /** Ends playback; a take on the deck goes, with its levels, history and now-playing display. */
    void stopPlayback();
    /** The levels the deck shows: the playback's while a take is on the deck, else the pre-take meter's. */
    const MeterLevels& deckLevels() const;
    /** One step of playback, 30 a second: the end of the take, the position, levels and history. */
    void playbackTick();
    /** Shows the take on the deck in the system's now-playing display, or clears it. */
    void refreshNowPlaying();

    // Install location and login item.

    /**
        The settings' "Open at Login" switch: registers the application as a login item, or removes
        it, and then reads opensAtLogin back from the login item, whatever happened. A copy in a
        temporary place (an AppImage's temporary folder, removable media) is not registered; that
        refusal and a failure of the login item go to showError().
    */
    void setOpensAtLogin(bool on);

    /** Traces the message that `makeMessage` produces, only when tracing is on. */
    template <class MakeMessage>
    void trace(MakeMessage&& makeMessage) const {
        traceLog_.trace(std::forward<MakeMessage>(makeMessage));
    }

private:
    struct Observers;

    AppModel(Services services, Executor& executor, Clock& clock);

    void notify(Field field);
    template <class T>
    void assign(Field field, T& slot, T value);
    template <class T>
    void assignAlways(Field field, T& slot, T value);
    template <class T>
    void assignIdentity(Field field, T& slot, T value);
    void persist(const char* key, PreferenceValue value);
    /** Changes the source memory, then saves it; a failed save is ignored. */
    void changeMemory(const std::function<void(SourceMemory&)>& change);

    // Source detection.
    void finishDetection(bool explicitRequest, const std::optional<SourceRef>& remembered,
                         std::vector<SourceObservation> observations);
    void chooseSource(bool explicitRequest, const std::optional<SourceRef>& remembered);
    /** Reopens a held meter on the chosen device when that device is back after it was lost or missing. */
    void reopenMeterOnReturnedDevice();

    // Copies and exports.
    std::filesystem::path copiesFolder() const;
    /** Opens the take's entry in `exporting`, at 0. */
    void beginJob(const std::filesystem::path& take);
    void endJob(const std::filesystem::path& take);
    /** A progress callback for any thread that hands the fraction to the take's entry. */
    std::function<void(double)> progressOf(const std::filesystem::path& take);
    void finishExport(const std::filesystem::path& take, const std::filesystem::path& destination,
                      const Outcome<std::monostate>& result);

    // Mixcloud posting.
    void startPost(const Take& take, const Mixcloud::Account& account, const std::string& name,
                   bool unlisted);

    // Update checks.
    /** Runs one check in the background; `then` gets the result on the executor while the model lives. */
    void runUpdateCheck(std::function<void(AppModel&, const UpdateCheck&)> then);

    // Playback and now playing.
    void installRemoteCommands();

    // Microphone access.
    void askForMicrophone();
    void microphoneAnswered(bool granted);

    // Links.
    /** A detection has ended: the record links that waited for it hear what became of them. */
    void answerLinksAfterListening(bool recordCalled);

    // Take control.
    void startTake(std::filesystem::path folder, TakeFormat format, SourceRef source,
                   std::optional<std::vector<int>> channels);
    void takeStarted(const SourceRef& source, const std::filesystem::path& folder,
                     const Outcome<RecorderState>& outcome);
    void endOfTake(const RecorderState& ended);
    void finishUnwatchedTake();
    /** The copy after a take, when the take's file is still there. */
    void copyEndedTake(const RecorderState& ended);

    Services services_;
    Executor& executor_;
    Clock& clock_;
    TraceLog traceLog_;
    std::shared_ptr<Observers> observers_;
    std::optional<TakesFolderSetting::Resolved> resolvedTakesFolder_;

    // Declaration order is the order of creation: the stored ones read storage as they are made.
    std::vector<RankedSource> sources_;
    std::optional<SourceRef> selected_;
    bool selectionIsManual_ = false;
    bool detecting_ = false;
    std::optional<RecorderState> recorder_;
    MeterLevels levels_;
    std::vector<float> history_;
    std::vector<PreflightFinding> findings_;
    std::vector<Take> takes_;
    std::optional<std::string> errorMessage_;
    bool microphoneAllowed_ = true;
    TakeFormat format_;
    std::optional<ExportFormat> takeCopy_;
    bool addToMusic_;
    std::string djName_;
    std::optional<std::filesystem::path> musicInboxChoice_;
    bool showsTakes_ = false;
    std::map<std::filesystem::path, TakeOverview> overviews_;
    std::set<std::filesystem::path> readingOverviews_;
    std::map<std::string, std::string> mixcloudPages_;
    mutable std::optional<std::string> mixcloudUser_;
    mutable bool mixcloudUserRead_ = false;
    bool mixcloudPrivate_;
    std::filesystem::path takesFolder_;
    bool isAdvanced_;
    bool didSetup_;
    bool autoPick_;
    bool revealAfterTake_;
    bool confirmStop_;
    bool hotkeyEnabled_;
    bool showsMenuBarItem_;
    bool deckMotion_;
    bool checksForUpdates_;
    bool checkingForUpdates_ = false;
    TimerHandle updateTimer_;
    bool showsSettings_ = false;
    bool opensAtLogin_;
    bool allowsURLControl_;
    std::map<std::string, std::int64_t> firstChannel_;
    std::string menuBarElapsed_;
    std::optional<SystemTime> recordPressedAt_;
    bool hardwareChangedWhileDetecting_ = false;
    bool starting_ = false;
    bool isSample_ = false;
    std::string lastKnownName_ = "No source";
    std::unique_ptr<AudioCapture> meter_;
    std::int64_t meterUsers_ = 0;
    TimerHandle meterTimer_;
    TimerHandle stateTimer_;
    HoldDates holdSince_;
    SystemTime clipUntil_;
    float windowPeak_ = -60;
    SystemTime windowStart_;
    SourceMemory memory_;
    std::unique_ptr<HardwareWatcher::Watch> hardwareWatch_;
    bool listening_ = false;
    bool accessDecided_ = false;
    std::optional<Take> playing_;
    double playbackPosition_ = 0;
    double playbackLength_ = 0;
    bool playbackPaused_ = false;
    MeterLevels playbackLevels_;
    std::vector<float> playbackHistory_;
    std::unique_ptr<Player> player_;
    TimerHandle playbackTimer_;
    std::optional<TakeTags> playingTags_;
    std::map<std::filesystem::path, double> exporting_;
    bool connectingMixcloud_ = false;
    std::optional<std::string> mixcloudDisconnectFailure_;

    // Take control's own state: the stop's wait, and the last take whose end-of-take work was done,
    // so that a start outcome arriving after its take was seen to end does not bring it back.
    double stopTimeout_ = defaultStopTimeout;
    std::optional<RecorderState> lastEndedTake_;
    /** The take a stop was last asked of; it is ending while it still records. */
    std::optional<std::string> stopAskedOf_;
    /**
        A stop was sent while the take was starting, a poll having seen it up: a start that fails
        then failed for the stop, not for the source.
    */
    bool stoppedWhileStarting_ = false;

    // Links' own state: the record links waiting for the end of a detection to hear their answer.
    std::vector<LinkAnswer> linksAfterListening_;

    // Playback's own state: the remote commands go in once, with the first take played.
    bool remoteCommandsInstalled_ = false;

    // Source detection's own state: the passes under way, and the gear of the last detection that
    // a choice by hand is remembered for. Last, so the passes end first.
    std::vector<std::unique_ptr<ListeningPass>> passes_;
    std::vector<std::string> detectedGear_;
};

/**
    The distant past of dates that were never set: 1970-01-01T00:00:00Z, long before any date the
    model meets yet near enough that the span from it to now still fits the clock's 64-bit
    nanoseconds (an earlier date would overflow "seconds since").
*/
inline constexpr SystemTime distantPast{};

} // namespace tolvane
