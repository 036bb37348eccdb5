#pragma once

#include "model/ports/AppInfo.h"
#include "model/ports/AudioCatalogue.h"
#include "model/ports/BackgroundRunner.h"
#include "model/ports/CaptureFactory.h"
#include "model/ports/DesktopServices.h"
#include "model/ports/Environment.h"
#include "model/ports/Exporter.h"
#include "model/ports/HardwareWatcher.h"
#include "model/ports/KeychainAccess.h"
#include "model/ports/LoginItem.h"
#include "model/ports/MicrophoneAuthority.h"
#include "model/ports/MixcloudService.h"
#include "model/ports/NowPlaying.h"
#include "model/ports/PlayerFactory.h"
#include "model/ports/Prompts.h"
#include "model/ports/RecorderLink.h"
#include "model/ports/SourceMemoryStore.h"
#include "model/ports/Tagger.h"
#include "model/ports/TakesLibrary.h"
#include "model/ports/TraceSink.h"
#include "model/ports/UpdateService.h"
#include "model/ports/VolumeInfo.h"
#include "support/Preferences.h"

#include <memory>

namespace tolvane {

/**
    Everything outside the application model, handed to it in one bundle when it is made: the
    standard preferences, each port, and the runner for blocking work. The application fills it
    with the real services, tests with fakes; the model shares ownership of each, so a service lives
    as long as the model or a job of it needs it.
*/
struct Services {
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<RecorderLink> recorder;
    std::shared_ptr<AudioCatalogue> audio;
    std::shared_ptr<CaptureFactory> captures;
    std::shared_ptr<HardwareWatcher> hardware;
    std::shared_ptr<MicrophoneAuthority> microphone;
    std::shared_ptr<Prompts> prompts;
    std::shared_ptr<DesktopServices> desktop;
    std::shared_ptr<PlayerFactory> players;
    std::shared_ptr<NowPlaying> nowPlaying;
    std::shared_ptr<KeychainAccess> keychain;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<MixcloudService> mixcloud;
    std::shared_ptr<UpdateService> updates;
    std::shared_ptr<Exporter> exporter;
    std::shared_ptr<Tagger> tagger;
    std::shared_ptr<TakesLibrary> takes;
    std::shared_ptr<TraceSink> traceSink;
    std::shared_ptr<Environment> environment;
    std::shared_ptr<AppInfo> app;
    std::shared_ptr<VolumeInfo> volumes;
    std::shared_ptr<BackgroundRunner> background;
    std::shared_ptr<SourceMemoryStore> sourceMemory;

    /** Throws std::invalid_argument naming the first service that is missing. */
    void requireAll() const;
};

} // namespace tolvane
