/*
 * Holds the application's state and settings and tells observers when fields change. The
 * constructor reads each setting once from the Services: preferences, keychain, login item, takes
 * folder and source memory. Every setter goes through assign, assignAlways or assignIdentity,
 * which store the value and then call notify for that field's observer list. Settings setters also
 * call persist after storing, which writes to the preferences unless isSample is on. Observers are
 * kept per field in a shared Observers block, which each Subscription holds weakly. make() sends
 * desktop failures through the executor so they reach the model only while it lives.
 */
#include "model/AppModel.h"

#include "model/DesktopMessages.h"
#include "model/TraceMessages.h"
#include "online/Mixcloud.h"
#include "platform/files/XdgFolders.h"
#include "recorder/TolvanePaths.h"

#include <array>
#include <stdexcept>

namespace tolvane {
namespace {

// Preference keys of the settings.
constexpr const char* formatKey = "format";
constexpr const char* takeCopyKey = "takeCopy";
constexpr const char* addToMusicKey = "addToMusic";
constexpr const char* djNameKey = "djName";
constexpr const char* mixcloudPagesKey = "mixcloudPages";
constexpr const char* mixcloudPrivateKey = "mixcloudPrivate";
constexpr const char* isAdvancedKey = "isAdvanced";
constexpr const char* didSetupKey = "didSetup";
constexpr const char* autoPickKey = "autoPick";
constexpr const char* revealAfterTakeKey = "revealAfterTake";
constexpr const char* confirmStopKey = "confirmStop";
constexpr const char* hotkeyEnabledKey = "hotkeyEnabled";
constexpr const char* showsMenuBarItemKey = "showsMenuBarItem";
constexpr const char* deckMotionKey = "deckMotion";
constexpr const char* checksForUpdatesKey = "checksForUpdates";
constexpr const char* allowsURLControlKey = "allowsURLControl";
constexpr const char* firstChannelKey = "firstChannel";
/** What "takeCopy" holds for no copy. */
constexpr const char* noCopy = "off";

// Only the exact text "wav" picks WAV; a missing key or any other text gives CAF.
TakeFormat readFormat(const Preferences& preferences) {
    return preferences.text(formatKey) == "wav" ? TakeFormat::wav : TakeFormat::caf;
}

// A missing key defaults to AAC, while any stored text, including noCopy, is mapped by
// exportFormatFromString.
std::optional<ExportFormat> readTakeCopy(const Preferences& preferences) {
    const auto text = preferences.text(takeCopyKey);
    if (!text)
        return ExportFormat::aac;
    return exportFormatFromString(*text);
}

// strictBoolean gives nothing for a missing or non-boolean entry, and then the caller's fallback
// is used.
bool readStrict(const Preferences& preferences, const char* key, bool fallback) {
    return preferences.strictBoolean(key).value_or(fallback);
}

// Reduces the resolved takes-folder setting to its path; no setting gives none.
std::optional<std::filesystem::path> urlOf(const std::optional<TakesFolderSetting::Resolved>& folder) {
    if (!folder)
        return std::nullopt;
    return folder->url;
}

/** A folder path with "." and ".." resolved and no trailing separator, for comparing locations. */
std::filesystem::path standardized(const std::filesystem::path& folder) {
    auto path = folder.lexically_normal();
    // Example: "/a/b/../c/" normalizes to "/a/c/", which has no filename but has a relative path,
    // so it becomes "/a/c". The root "/" has no relative path and is kept as it is.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

// A timer counts as held while it is scheduled, so assignIdentity notifies when a scheduled timer
// is replaced or cleared.
bool holdsOne(const TimerHandle& timer) {
    return timer.scheduled();
}

template <class T>
bool holdsOne(const std::unique_ptr<T>& owner) {
    return owner != nullptr;
}

// Copies each name/text pair into a preference dictionary so the whole map is stored under one
// key.
PreferenceValue::Dictionary dictionaryOf(const std::map<std::string, std::string>& texts) {
    PreferenceValue::Dictionary members;
    for (const auto& [name, text] : texts)
        members.emplace(name, text);
    return members;
}

} // namespace

/** The observers of each field. Removal during a call leaves a hole, swept once no call runs. */
struct AppModel::Observers {
    // The id lets a Subscription find its own entry. The observer is held by shared_ptr so notify
    // can keep a copy alive while calling it, even if the call ends that subscription.
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Observer> observer;
    };
    std::array<std::vector<Entry>, fieldCount> entries;
    // Ids start at 1 and only grow, so an id is never given to two entries of one model.
    std::uint64_t nextID = 1;
    // Depth of nested notify calls; sweeping waits until it is 0 so the indices a running loop
    // uses stay valid.
    int notifying = 0;

    // Drops the entries whose observer was reset by an ended subscription.
    void sweep(std::vector<Entry>& list) {
        std::erase_if(list, [](const Entry& entry) { return !entry.observer; });
    }
};

std::shared_ptr<AppModel> AppModel::make(Services services, Executor& executor, Clock& clock) {
    // Fails before anything is built when a service is missing.
    services.requireAll();
    // Uses new rather than make_shared because the constructor is private.
    auto model = std::shared_ptr<AppModel>(new AppModel(std::move(services), executor, clock));
    // The handler holds the model weakly so the desktop service does not keep it alive. executor
    // is captured by reference and must outlive the service. The failure is posted so
    // desktopFailed runs on the executor like every other field write.
    model->services_.desktop->onFailure([weak = std::weak_ptr(model), &executor](DesktopFailure failure) {
        executor.post([weak, failure = std::move(failure)] {
            if (const auto model = weak.lock())
                model->desktopFailed(failure);
        });
    });
    return model;
}

// Members are built in declaration order, not the order of this list. Defaults when nothing is
// stored: addToMusic, mixcloudPrivate, autoPick, hotkeyEnabled, showsMenuBarItem, deckMotion and
// checksForUpdates are true, and revealAfterTake and confirmStop are false. Both histories start
// as 600 entries of -60.
AppModel::AppModel(Services services, Executor& executor, Clock& clock)
    : services_(std::move(services)), executor_(executor), clock_(clock),
      traceLog_(*services_.environment, *services_.traceSink, clock),
      observers_(std::make_shared<Observers>()), history_(historyLength, -60.0f),
      format_(readFormat(*services_.preferences)), takeCopy_(readTakeCopy(*services_.preferences)),
      addToMusic_(readStrict(*services_.preferences, addToMusicKey, true)),
      djName_(services_.preferences->text(djNameKey).value_or("")),
      musicInboxChoice_(urlOf(services_.takes->chosenMusicInbox())),
      mixcloudPages_(
          services_.preferences->textDictionary(mixcloudPagesKey).value_or(decltype(mixcloudPages_){})),
      mixcloudPrivate_(readStrict(*services_.preferences, mixcloudPrivateKey, true)), takesFolder_([this] {
          // resolvedTakesFolder_ is declared before the field members, so it already exists when
          // this initializer assigns it; no stored folder falls back to TolvanePaths::takes().
          resolvedTakesFolder_ = services_.takes->loadTakesFolder();
          return resolvedTakesFolder_ ? resolvedTakesFolder_->url : TolvanePaths::takes();
      }()),
      isAdvanced_(services_.preferences->lenientBoolean(isAdvancedKey)),
      didSetup_(services_.preferences->lenientBoolean(didSetupKey)),
      autoPick_(readStrict(*services_.preferences, autoPickKey, true)),
      revealAfterTake_(readStrict(*services_.preferences, revealAfterTakeKey, false)),
      confirmStop_(readStrict(*services_.preferences, confirmStopKey, false)),
      hotkeyEnabled_(readStrict(*services_.preferences, hotkeyEnabledKey, true)),
      showsMenuBarItem_(readStrict(*services_.preferences, showsMenuBarItemKey, true)),
      deckMotion_(readStrict(*services_.preferences, deckMotionKey, true)),
      checksForUpdates_(readStrict(*services_.preferences, checksForUpdatesKey, true)),
      opensAtLogin_(services_.loginItem->status() == LoginItem::Status::enabled),
      allowsURLControl_(services_.preferences->lenientBoolean(allowsURLControlKey)),
      firstChannel_(
          services_.preferences->integerDictionary(firstChannelKey).value_or(decltype(firstChannel_){})),
      holdSince_{distantPast, distantPast}, clipUntil_(distantPast), windowStart_(clock.now()),
      memory_(services_.sourceMemory->load()), playbackHistory_(historyLength, -60.0f) {}

AppModel::~AppModel() = default;

// The entry joins its field's list at once but is first called on the field's next change after
// any notify already running.
Subscription AppModel::observe(Field field, Observer observer) {
    auto& list = observers_->entries[static_cast<std::size_t>(field)];
    const auto id = observers_->nextID++;
    list.push_back({id, std::make_shared<Observer>(std::move(observer))});
    // The Subscription holds the Observers block weakly, so ending it after the model is gone does
    // nothing.
    return Subscription([weak = std::weak_ptr(observers_), field, id] {
        const auto observers = weak.lock();
        if (!observers)
            return;
        auto& list = observers->entries[static_cast<std::size_t>(field)];
        for (auto& entry : list)
            if (entry.id == id)
                entry.observer.reset();
        // During a notify the entry is only emptied, and the outermost notify sweeps it later.
        if (observers->notifying == 0)
            observers->sweep(list);
    });
}

// The local shared_ptr keeps the Observers block, and so the list, alive even if an observer
// destroys the model during the loop.
void AppModel::notify(Field field) {
    // The observers may end subscriptions, subscribe, or assign fields while they are called; the
    // list is walked by index, and those who join now hear the next change.
    const auto observers = observers_;
    auto& list = observers->entries[static_cast<std::size_t>(field)];
    // Count is taken first: an observer added during the loop is appended past count and skipped.
    // Indexing re-reads the vector, so growth that reallocates it does not break the walk.
    const std::size_t count = list.size();
    ++observers->notifying;
    for (std::size_t i = 0; i < count; ++i)
        if (const auto observer = list[i].observer)
            (*observer)();
    // Only the outermost call sweeps, once every nested loop over the list has finished.
    if (--observers->notifying == 0)
        observers->sweep(list);
}

template <class T>
void AppModel::assign(Field field, T& slot, T value) {
    // Compared before the move; !(==) needs only operator== from T.
    const bool changed = !(slot == value);
    slot = std::move(value);
    if (changed)
        notify(field);
}

template <class T>
void AppModel::assignAlways(Field field, T& slot, T value) {
    slot = std::move(value);
    notify(field);
}

template <class T>
void AppModel::assignIdentity(Field field, T& slot, T value) {
    // Timers and players are equal only to themselves: a new one is a change, as is letting one go.
    const bool changed = holdsOne(slot) || holdsOne(value);
    slot = std::move(value);
    if (changed)
        notify(field);
}

// Sample mode writes nothing, so snapshot models never change the user's stored settings.
void AppModel::persist(const char* key, PreferenceValue value) {
    if (!isSample_)
        services_.preferences->set(key, std::move(value));
}

void AppModel::setSources(std::vector<RankedSource> value) {
    assignAlways(Field::sources, sources_, std::move(value));
}

void AppModel::setSelected(std::optional<SourceRef> value) {
    assign(Field::selected, selected_, std::move(value));
}

void AppModel::setSelectionIsManual(bool value) {
    assign(Field::selectionIsManual, selectionIsManual_, value);
}

void AppModel::setDetecting(bool value) {
    assign(Field::detecting, detecting_, value);
}

void AppModel::setRecorder(std::optional<RecorderState> value) {
    assignAlways(Field::recorder, recorder_, std::move(value));
}

void AppModel::setLevels(MeterLevels value) {
    assign(Field::levels, levels_, value);
}

void AppModel::setHistory(std::vector<float> value) {
    assign(Field::history, history_, std::move(value));
}

void AppModel::setFindings(std::vector<PreflightFinding> value) {
    // An equal list is still stored, but nothing is notified or traced.
    if (findings_ == value) {
        findings_ = std::move(value);
        return;
    }
    findings_ = std::move(value);
    notify(Field::findings);
    // The trace runs after the observers so it describes the findings they have just seen.
    trace([this] { return TraceMessages::source(sourceName(), selectionIsManual_, findings_); });
}

void AppModel::setTakes(std::vector<Take> value) {
    assign(Field::takes, takes_, std::move(value));
}

void AppModel::setMicrophoneAllowed(bool value) {
    assign(Field::microphoneAllowed, microphoneAllowed_, value);
}

void AppModel::setFormat(TakeFormat value) {
    assign(Field::format, format_, value);
    // Writes even when the value was unchanged, since assign's result is not checked here.
    persist(formatKey, std::string(toString(value)));
}

void AppModel::setTakeCopy(std::optional<ExportFormat> value) {
    assign(Field::takeCopy, takeCopy_, value);
    // No copy is stored as the noCopy text, which readTakeCopy then hands to
    // exportFormatFromString on the next start.
    persist(takeCopyKey, value ? std::string(toString(*value)) : std::string(noCopy));
}

void AppModel::setAddToMusic(bool value) {
    assign(Field::addToMusic, addToMusic_, value);
    persist(addToMusicKey, value);
}

void AppModel::setDjName(std::string value) {
    assign(Field::djName, djName_, std::move(value));
    // Persists the member because value has been moved from.
    persist(djNameKey, djName_);
}

void AppModel::setMusicInboxChoice(std::optional<std::filesystem::path> value) {
    assign(Field::musicInboxChoice, musicInboxChoice_, std::move(value));
}

void AppModel::setShowsTakes(bool value) {
    assign(Field::showsTakes, showsTakes_, value);
}

void AppModel::setOverviews(std::map<std::filesystem::path, TakeOverview> value) {
    assign(Field::overviews, overviews_, std::move(value));
}

void AppModel::setReadingOverviews(std::set<std::filesystem::path> value) {
    assign(Field::readingOverviews, readingOverviews_, std::move(value));
}

void AppModel::setMixcloudPages(std::map<std::string, std::string> value) {
    assign(Field::mixcloudPages, mixcloudPages_, std::move(value));
    // Stores the whole map as one preference dictionary.
    persist(mixcloudPagesKey, dictionaryOf(mixcloudPages_));
}

const std::optional<std::string>& AppModel::mixcloudUser() const {
    // The mutable flag and cache let this const getter read the keychain once. Later calls return
    // the cached name even if the keychain has changed since.
    if (!mixcloudUserRead_) {
        mixcloudUserRead_ = true;
        const auto item = services_.keychain->read(std::string(Mixcloud::accountService));
        // No keychain item gives no user.
        mixcloudUser_ = item ? std::optional<std::string>(item->account) : std::nullopt;
    }
    return mixcloudUser_;
}

void AppModel::setMixcloudUser(std::optional<std::string> value) {
    // Marks the cache as read so a later getter call does not replace this value with an older
    // keychain read.
    mixcloudUserRead_ = true; // the keychain's newer word
    assign(Field::mixcloudUser, mixcloudUser_, std::move(value));
}

void AppModel::setMixcloudPrivate(bool value) {
    assign(Field::mixcloudPrivate, mixcloudPrivate_, value);
    persist(mixcloudPrivateKey, value);
}

void AppModel::setTakesFolder(std::filesystem::path value) {
    assign(Field::takesFolder, takesFolder_, std::move(value));
    // Runs on every assignment, including an unchanged folder.
    saveTakesFolder();
}

void AppModel::setIsAdvanced(bool value) {
    assign(Field::isAdvanced, isAdvanced_, value);
    persist(isAdvancedKey, value);
}

void AppModel::setDidSetup(bool value) {
    assign(Field::didSetup, didSetup_, value);
    persist(didSetupKey, value);
}

void AppModel::setAutoPick(bool value) {
    assign(Field::autoPick, autoPick_, value);
    persist(autoPickKey, value);
}

void AppModel::setRevealAfterTake(bool value) {
    assign(Field::revealAfterTake, revealAfterTake_, value);
    persist(revealAfterTakeKey, value);
}

void AppModel::setConfirmStop(bool value) {
    assign(Field::confirmStop, confirmStop_, value);
    persist(confirmStopKey, value);
}

void AppModel::setHotkeyEnabled(bool value) {
    assign(Field::hotkeyEnabled, hotkeyEnabled_, value);
    persist(hotkeyEnabledKey, value);
}

void AppModel::setShowsMenuBarItem(bool value) {
    assign(Field::showsMenuBarItem, showsMenuBarItem_, value);
    persist(showsMenuBarItemKey, value);
}

void AppModel::setDeckMotion(bool value) {
    assign(Field::deckMotion, deckMotion_, value);
    persist(deckMotionKey, value);
}

void AppModel::setChecksForUpdates(bool value) {
    assign(Field::checksForUpdates, checksForUpdates_, value);
    persist(checksForUpdatesKey, value);
}

void AppModel::setCheckingForUpdates(bool value) {
    assign(Field::checkingForUpdates, checkingForUpdates_, value);
}

void AppModel::setUpdateTimer(TimerHandle value) {
    assignIdentity(Field::updateTimer, updateTimer_, std::move(value));
}

void AppModel::setShowsSettings(bool value) {
    assign(Field::showsSettings, showsSettings_, value);
}

void AppModel::setAllowsURLControl(bool value) {
    assign(Field::allowsURLControl, allowsURLControl_, value);
    persist(allowsURLControlKey, value);
}

void AppModel::setFirstChannel(std::map<std::string, std::int64_t> value) {
    // Unlike the settings above, nothing is persisted here.
    assign(Field::firstChannel, firstChannel_, std::move(value));
}

void AppModel::setMenuBarElapsed(std::string value) {
    assign(Field::menuBarElapsed, menuBarElapsed_, std::move(value));
}

void AppModel::setRecordPressedAt(std::optional<SystemTime> value) {
    assign(Field::recordPressedAt, recordPressedAt_, value);
}

void AppModel::setHardwareChangedWhileDetecting(bool value) {
    assign(Field::hardwareChangedWhileDetecting, hardwareChangedWhileDetecting_, value);
}

void AppModel::setStarting(bool value) {
    assign(Field::starting, starting_, value);
}

void AppModel::setIsSample(bool value) {
    // Turning this on stops every persist call from writing until it is turned off again.
    assign(Field::isSample, isSample_, value);
}

void AppModel::setLastKnownName(std::string value) {
    assign(Field::lastKnownName, lastKnownName_, std::move(value));
}

void AppModel::setMeter(std::unique_ptr<AudioCapture> value) {
    assignAlways(Field::meter, meter_, std::move(value));
}

void AppModel::setMeterUsers(std::int64_t value) {
    assign(Field::meterUsers, meterUsers_, value);
}

void AppModel::setMeterTimer(TimerHandle value) {
    assignIdentity(Field::meterTimer, meterTimer_, std::move(value));
}

void AppModel::setStateTimer(TimerHandle value) {
    assignIdentity(Field::stateTimer, stateTimer_, std::move(value));
}

void AppModel::setHoldSince(HoldDates value) {
    assignAlways(Field::holdSince, holdSince_, value);
}

void AppModel::setClipUntil(SystemTime value) {
    assign(Field::clipUntil, clipUntil_, value);
}

void AppModel::setWindowPeak(float value) {
    assign(Field::windowPeak, windowPeak_, value);
}

void AppModel::setWindowStart(SystemTime value) {
    assign(Field::windowStart, windowStart_, value);
}

void AppModel::setMemory(SourceMemory value) {
    assignAlways(Field::memory, memory_, std::move(value));
}

void AppModel::setHardwareWatch(std::unique_ptr<HardwareWatcher::Watch> value) {
    assignAlways(Field::hardwareWatch, hardwareWatch_, std::move(value));
}

void AppModel::setListening(bool value) {
    assign(Field::listening, listening_, value);
}

void AppModel::setAccessDecided(bool value) {
    assign(Field::accessDecided, accessDecided_, value);
}

void AppModel::setPlaying(std::optional<Take> value) {
    assign(Field::playing, playing_, std::move(value));
}

void AppModel::setPlaybackPosition(double value) {
    assign(Field::playbackPosition, playbackPosition_, value);
}

void AppModel::setPlaybackLength(double value) {
    assign(Field::playbackLength, playbackLength_, value);
}

void AppModel::setPlaybackPaused(bool value) {
    assign(Field::playbackPaused, playbackPaused_, value);
}

void AppModel::setPlaybackLevels(MeterLevels value) {
    assign(Field::playbackLevels, playbackLevels_, value);
}

void AppModel::setPlaybackHistory(std::vector<float> value) {
    assign(Field::playbackHistory, playbackHistory_, std::move(value));
}

void AppModel::setPlayer(std::unique_ptr<Player> value) {
    assignIdentity(Field::player, player_, std::move(value));
}

void AppModel::setPlaybackTimer(TimerHandle value) {
    assignIdentity(Field::playbackTimer, playbackTimer_, std::move(value));
}

void AppModel::setPlayingTags(std::optional<TakeTags> value) {
    assignAlways(Field::playingTags, playingTags_, std::move(value));
}

void AppModel::setExporting(std::map<std::filesystem::path, double> value) {
    assign(Field::exporting, exporting_, std::move(value));
}

void AppModel::setConnectingMixcloud(bool value) {
    assign(Field::connectingMixcloud, connectingMixcloud_, value);
}

void AppModel::setMixcloudDisconnectFailure(std::optional<std::string> value) {
    assign(Field::mixcloudDisconnectFailure, mixcloudDisconnectFailure_, std::move(value));
}

void AppModel::showError(std::optional<std::string> message) {
    // message is copied into assign because it is used again below.
    assign(Field::errorMessage, errorMessage_, message);
    // Every non-null message is traced, including one equal to the current one, which does not
    // notify.
    if (message)
        trace([&] { return TraceMessages::message(*message); });
}

void AppModel::desktopFailed(const DesktopFailure& failure) {
    // Traced even when the user is not shown anything.
    trace([&] { return TraceMessages::desktop(failure.reason); });
    // Why a take ended, shown just before its reveal failed, matters more than the file manager.
    if (!errorMessage_)
        showError(DesktopMessages::failed(failure, XdgFolders::home()));
}

const RankedSource* AppModel::selectedSource() const {
    // Without a choice there is nothing to look up; otherwise this is a linear search that returns
    // the first matching entry.
    if (!selected_)
        return nullptr;
    for (const auto& source : sources_)
        if (source.observation.ref == *selected_)
            return &source;
    return nullptr;
}

// Order: the listed source's name, then the running take's device, then a connected device's own
// name. A chosen source not found elsewhere uses lastKnownName_. Example: an application source
// that is not listed and has no take running gives lastKnownName_.
std::string AppModel::sourceName() const {
    if (const auto* source = selectedSource())
        return source->observation.name;
    if (recorder_)
        return recorder_->deviceName;
    if (selected_ && selected_->kind == SourceRef::Kind::device)
        if (const auto device = services_.audio->device(selected_->id))
            return device->name;
    if (selected_)
        return lastKnownName_;
    return "No source";
}

bool AppModel::takesFolderIsDefault() const {
    // Compared lexically after standardizing, so "…/Tolvane/" equals "…/Tolvane". Symlinks are not
    // resolved.
    return standardized(takesFolder_) == standardized(TolvanePaths::takes());
}

const std::vector<float>& AppModel::deckHistory() const {
    // Chosen by whether a take is on the deck, not by whether the player is running.
    return playing_ ? playbackHistory_ : history_;
}

std::optional<std::string> AppModel::mixcloudPage(const std::filesystem::path& take) const {
    // Keyed by file name only, so takes with the same name in different folders share one entry.
    const auto found = mixcloudPages_.find(take.filename().string());
    // Only a show page is ever opened: a stored file: or other address would start a program.
    if (found == mixcloudPages_.end() || !Mixcloud::isShowPage(found->second, Mixcloud::Endpoints{}))
        return std::nullopt;
    return found->second;
}

void AppModel::changeMemory(const std::function<void(SourceMemory&)>& change) {
    // Editing a copy gives setMemory a new value, so observers are notified as usual.
    auto memory = memory_;
    change(memory);
    setMemory(std::move(memory));
    try {
        // The save happens after the assignment, so the model keeps the change even when saving
        // throws.
        services_.sourceMemory->save(memory_);
    } catch (const std::exception&) {
        // The change holds for this run; the next one tries to save again.
    }
}

void AppModel::forgetSourceChoices() {
    // The choices are cleared and saved before the manual flag is cleared.
    changeMemory([](SourceMemory& memory) { memory.forgetChoices(); });
    setSelectionIsManual(false);
    // Posting makes detection start after this call returns; the weak pointer skips it if the
    // model is gone by then. The true argument marks it as an explicit request.
    executor_.post([weak = weak_from_this()] {
        if (const auto model = weak.lock())
            model->detectSources(true);
    });
}

} // namespace tolvane
