/*
 * Builds a set of services that refuse to record, capture, play, export, tag, upload or trash.
 * Each call that would have an effect throws CaptureError with InertServices::refusal. Queries
 * answer empty, absent or not registered, and notifications are dropped. Prompts answer on a later
 * executor turn with the last button or with no folder. Preferences and source memory live only in
 * memory and the trace sink writes nowhere, while the microphone authority, takes library,
 * environment, app info, volumes and background runner are the ordinary ones.
 */
#include "model/adapters/InertServices.h"

#include "capture/CaptureError.h"
#include "model/adapters/ProcessEnvironment.h"
#include "model/adapters/RunningAppInfo.h"
#include "model/adapters/SystemMicrophoneAuthority.h"
#include "model/adapters/SystemTakesLibrary.h"
#include "model/adapters/SystemVolumeInfo.h"
#include "model/adapters/ThreadPoolRunner.h"
#include "support/InMemoryPreferences.h"

namespace tolvane {
namespace {

// Being [[noreturn]] lets each refusing override end without a return statement.
[[noreturn]] void refuse() {
    throw CaptureError(InertServices::refusal);
}

/** A machine without sound: asking the sound server would connect to it and write its cookie file. */
class NoAudio final : public AudioCatalogue {
public:
    std::vector<AudioDevice> inputDevices() override { return {}; }
    std::optional<AudioDevice> device(const std::string&) override { return std::nullopt; }
    std::vector<AudioProcess> processes() override { return {}; }
    std::optional<AudioProcess> process(const std::string&) override { return std::nullopt; }
};

class NoCaptures final : public CaptureFactory {
public:
    std::unique_ptr<AudioCapture> openDevice(const std::string&, const std::optional<std::vector<int>>&,
                                             const std::optional<std::filesystem::path>&,
                                             TakeFormat) override {
        refuse();
    }
    std::unique_ptr<AudioCapture> openSource(const SourceRef&, std::optional<std::int32_t>,
                                             const std::optional<std::vector<int>>&,
                                             const std::optional<std::filesystem::path>&,
                                             TakeFormat) override {
        refuse();
    }
};

class NoHardwareChanges final : public HardwareWatcher {
public:
    // Hands back a default Watch and never calls the handler, so no hardware change is ever
    // reported.
    std::unique_ptr<Watch> watch(std::function<void()>) override { return std::make_unique<Watch>(); }
};

class NoRecorder final : public RecorderLink {
public:
    // No recorder runs and no state is read; stop reports nothing, and every end-of-take claim
    // answers unmarked.
    std::optional<RecorderState> running() override { return std::nullopt; }
    std::optional<RecorderState> read(const std::filesystem::path&) override { return std::nullopt; }
    RecorderState start(const SourceRef&, const std::optional<std::vector<int>>&, TakeFormat,
                        const std::optional<std::filesystem::path>&) override {
        refuse();
    }
    std::optional<RecorderState> stop(double) override { return std::nullopt; }
    RecorderStateStore::Claim claimEndOfTake(const std::string&) override {
        return RecorderStateStore::Claim::unmarked;
    }
};

/** Answers on a later turn, as a user would, with the choice that changes nothing. */
class CancellingPrompts final : public Prompts {
public:
    explicit CancellingPrompts(Executor& executor) : executor_(executor) {}

    void alert(Alert alert, std::function<void(Answer)> completion) override {
        Answer answer;
        // The last button is taken as the one that changes nothing: for {"Download", "Later"} that
        // is 1; an alert with no buttons gets 0.
        answer.button = alert.buttons.empty() ? 0 : alert.buttons.size() - 1;
        // A text field answers with the text it was given, so an entry comes back unchanged.
        answer.text = alert.textField ? alert.textField->text : std::string();
        // Posting puts the answer on a later turn, so code after alert() runs before the
        // completion does, as with a real prompt.
        executor_.post([completion = std::move(completion), answer] { completion(answer); });
    }
    void chooseFolder(FolderPanel,
                      std::function<void(std::optional<std::filesystem::path>)> completion) override {
        // No folder is ever picked, so chooseTakesFolder's completion leaves the takes folder as
        // it is.
        executor_.post([completion = std::move(completion)] { completion(std::nullopt); });
    }
    void chooseSaveLocation(SavePanel,
                            std::function<void(std::optional<std::filesystem::path>)> completion) override {
        executor_.post([completion = std::move(completion)] { completion(std::nullopt); });
    }

private:
    Executor& executor_;
};

class NoDesktop final : public DesktopServices {
public:
    void onFailure(FailureHandler) override {}
    void reveal(const std::vector<std::filesystem::path>&) override {}
    void openFolder(const std::filesystem::path&) override {}
    void openURL(const std::string&) override {}
    void openFile(const std::filesystem::path&) override {}
    void mailFile(const std::filesystem::path&) override {}
    // Unlike the other desktop calls, which do nothing, trash throws, so a caller does not go on
    // as if the file were gone.
    void trash(const std::filesystem::path&) override { refuse(); }
};

class NoPlayers final : public PlayerFactory {
public:
    std::unique_ptr<Player> open(const std::filesystem::path&) override { refuse(); }
};

class NoNowPlaying final : public NowPlaying {
public:
    void publish(const Info&, State) override {}
    void clear() override {}
    void installRemoteCommands(RemoteCommands) override {}
};

class EmptyKeychain final : public KeychainAccess {
public:
    std::optional<Item> read(const std::string&) override { return std::nullopt; }
    void remove(const std::string&) override {}
};

class NoLoginItem final : public LoginItem {
public:
    // Reports notRegistered; registering refuses, and unregistering has nothing to undo.
    Status status() override { return Status::notRegistered; }
    void registerItem() override { refuse(); }
    void unregisterItem() override {}
};

class NoMixcloud final : public MixcloudService {
public:
    // The route counts as not live for any timeout, and authorize and upload both refuse.
    bool routeIsLive(double) override { return false; }
    Mixcloud::Account authorize(const std::optional<Mixcloud::App>&) override { refuse(); }
    std::string upload(const Mixcloud::Show&, const std::filesystem::path&, const std::string&,
                       std::function<void(double)>) override {
        refuse();
    }
};

class NoUpdates final : public UpdateService {
public:
    UpdateCheck run(const std::string&, const std::string&) override {
        // Answers with a Failed result instead of throwing, so runUpdateCheck passes the refusal
        // text on as the failure reason.
        return UpdateCheck{UpdateCheck::Failed{InertServices::refusal}};
    }
};

class NoExporter final : public Exporter {
public:
    void exportTake(const std::filesystem::path&, const std::filesystem::path&, ExportFormat,
                    std::function<void(double)>) override {
        refuse();
    }
    // No file counts as AAC.
    bool isAAC(const std::filesystem::path&) override { return false; }
};

class NoTagger final : public Tagger {
public:
    void tagAudioFile(const std::filesystem::path&, const TakeTags&) override { refuse(); }
};

class NoTrace final : public TraceSink {
public:
    void systemLog(std::string_view) override {}
    void append(std::string_view) override {}
};

class MemoryOnlySourceMemory final : public SourceMemoryStore {
public:
    // Keeps the last saved memory for this object's life, starting from a default SourceMemory;
    // load returns a copy.
    SourceMemory load() override { return kept_; }
    void save(const SourceMemory& memory) override { kept_ = memory; }

private:
    SourceMemory kept_;
};

} // namespace

Services InertServices::make(Executor& executor) {
    Services services;
    services.preferences = std::make_shared<InMemoryPreferences>();
    services.recorder = std::make_shared<NoRecorder>();
    services.audio = std::make_shared<NoAudio>();
    services.captures = std::make_shared<NoCaptures>();
    services.hardware = std::make_shared<NoHardwareChanges>();
    // The microphone authority is the system's own, unlike the device and capture services above.
    services.microphone = std::make_shared<SystemMicrophoneAuthority>(executor);
    services.prompts = std::make_shared<CancellingPrompts>(executor);
    services.desktop = std::make_shared<NoDesktop>();
    services.players = std::make_shared<NoPlayers>();
    services.nowPlaying = std::make_shared<NoNowPlaying>();
    services.keychain = std::make_shared<EmptyKeychain>();
    services.loginItem = std::make_shared<NoLoginItem>();
    services.mixcloud = std::make_shared<NoMixcloud>();
    services.updates = std::make_shared<NoUpdates>();
    services.exporter = std::make_shared<NoExporter>();
    services.tagger = std::make_shared<NoTagger>();
    // Over preferences in memory it finds no stored folder, and lists only what it is handed.
    services.takes = std::make_shared<SystemTakesLibrary>(services.preferences);
    services.traceSink = std::make_shared<NoTrace>();
    // The environment is the process's own, so TOLVANE_TRACE is still read, though NoTrace drops
    // whatever would be written.
    services.environment = std::make_shared<ProcessEnvironment>();
    services.app = std::make_shared<RunningAppInfo>();
    services.volumes = std::make_shared<SystemVolumeInfo>();
    // Background work still runs on the thread pool, so overviews and update checks complete
    // through their usual continuations.
    services.background = std::make_shared<ThreadPoolRunner>();
    services.sourceMemory = std::make_shared<MemoryOnlySourceMemory>();
    return services;
}

} // namespace tolvane
