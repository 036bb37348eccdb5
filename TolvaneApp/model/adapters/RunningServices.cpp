/*
 * Builds the running application's service bundle from system adapters, each newly made per call
 * except the caller's prompts. A few objects are made first so they can be shared. The HTTP client
 * is shared by the Mixcloud and update services, and the keychain by keychain access and Mixcloud.
 * The background runner is shared by the desktop services and the bundle itself. The preferences
 * are shared by the bundle and the takes library. Two calls therefore give two independent
 * bundles.
 */
#include "model/adapters/RunningServices.h"

#include "model/StandardPreferences.h"
#include "model/adapters/AutostartLoginItem.h"
#include "model/adapters/FeedUpdateService.h"
#include "model/adapters/FileSourceMemoryStore.h"
#include "model/adapters/MprisNowPlaying.h"
#include "model/adapters/ProcessEnvironment.h"
#include "model/adapters/RunningAppInfo.h"
#include "model/adapters/SystemAudioCatalogue.h"
#include "model/adapters/SystemCaptureFactory.h"
#include "model/adapters/SystemDesktopServices.h"
#include "model/adapters/SystemExporter.h"
#include "model/adapters/SystemHardwareWatcher.h"
#include "model/adapters/SystemKeychainAccess.h"
#include "model/adapters/SystemMicrophoneAuthority.h"
#include "model/adapters/SystemMixcloudService.h"
#include "model/adapters/SystemPlayerFactory.h"
#include "model/adapters/SystemRecorderLink.h"
#include "model/adapters/SystemTagger.h"
#include "model/adapters/SystemTakesLibrary.h"
#include "model/adapters/SystemTraceSink.h"
#include "model/adapters/SystemVolumeInfo.h"
#include "model/adapters/ThreadPoolRunner.h"
#include "platform/keychain/LibsecretKeychain.h"
#include "platform/net/CurlHttpClient.h"
#include "recorder/RecorderClient.h"
#include "recorder/TolvanePaths.h"
#include "support/PreferencesFile.h"

#include <cstdlib>

namespace tolvane {

Services RunningServices::make(Executor& executor, const Clock& clock, std::shared_ptr<Prompts> prompts) {
    auto app = std::make_shared<RunningAppInfo>();
    auto http = std::make_shared<CurlHttpClient>();
    auto keychain = std::make_shared<LibsecretKeychain>();
    auto background = std::make_shared<ThreadPoolRunner>();

    Services services;
    services.preferences = std::make_shared<PreferencesFile>(StandardPreferences::file());
    const char* image = std::getenv("APPIMAGE");
    RecorderClient::Options recorder;
    // A private copy of the recorder tool is asked for whenever $APPIMAGE is non-empty; unlike
    // bundlePath, this does not also require an absolute path.
    recorder.privateToolCopy = image != nullptr && *image != '\0';
    services.recorder = std::make_shared<SystemRecorderLink>(recorder);
    services.audio = std::make_shared<SystemAudioCatalogue>();
    services.captures = std::make_shared<SystemCaptureFactory>(executor);
    services.hardware = std::make_shared<SystemHardwareWatcher>(executor);
    services.microphone = std::make_shared<SystemMicrophoneAuthority>(executor);
    services.prompts = std::move(prompts);
    services.desktop = std::make_shared<SystemDesktopServices>(background);
    services.players = std::make_shared<SystemPlayerFactory>();
    // Now-playing artwork is cached under the support folder.
    services.nowPlaying = std::make_shared<MprisNowPlaying>(executor, clock, TolvanePaths::support());
    services.keychain = std::make_shared<SystemKeychainAccess>(keychain);
    // Points the login item at the AppImage when one is in use, else at the executable.
    services.loginItem = std::make_shared<AutostartLoginItem>(app->bundlePath());
    services.mixcloud = std::make_shared<SystemMixcloudService>(http, keychain);
    services.updates = std::make_shared<FeedUpdateService>(http);
    services.exporter = std::make_shared<SystemExporter>();
    services.tagger = std::make_shared<SystemTagger>();
    // Reads services.preferences, so the preferences must already be set when this line runs.
    services.takes = std::make_shared<SystemTakesLibrary>(services.preferences);
    services.traceSink = std::make_shared<SystemTraceSink>();
    services.environment = std::make_shared<ProcessEnvironment>();
    // app is moved only after bundlePath was read from it above; moving it earlier would leave a
    // null pointer for the login item line.
    services.app = std::move(app);
    services.volumes = std::make_shared<SystemVolumeInfo>();
    // Desktop services took a copy of this pointer earlier, so after the move both hold the same
    // runner.
    services.background = std::move(background);
    services.sourceMemory = std::make_shared<FileSourceMemoryStore>();
    return services;
}

} // namespace tolvane
