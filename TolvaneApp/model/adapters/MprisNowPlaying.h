#pragma once

#include "model/ports/NowPlaying.h"
#include "support/Clock.h"
#include "support/Executor.h"

#include <filesystem>
#include <memory>

namespace tolvane {

class MprisService;

/**
    The now-playing display of a Linux desktop: the MPRIS player on the session bus (MprisService),
    which the desktop's media controls and media keys talk to. It joins the bus on first use, so a
    run that never plays shows no player; when the bus cannot be had, now playing stays off for the
    run and standard error says why, once. The artist becomes the one-name artist list, the album
    stays as given, and the artwork is written to "now-playing.png" in `cacheFolder`, only when it
    decodes as an image, and shown by its file address. The command handlers are called on the
    executor; their answer is the bus caller's.

    Called on the executor. Not copyable.
*/
class MprisNowPlaying final : public NowPlaying {
public:
    MprisNowPlaying(Executor& executor, const Clock& clock, std::filesystem::path cacheFolder);
    ~MprisNowPlaying() override;
    MprisNowPlaying(const MprisNowPlaying&) = delete;
    MprisNowPlaying& operator=(const MprisNowPlaying&) = delete;

    void publish(const Info& info, State state) override;
    void clear() override;
    void installRemoteCommands(RemoteCommands commands) override;

private:
    MprisService* service();
    std::optional<std::string> artUrl(const std::optional<std::vector<std::uint8_t>>& artwork);

    Executor& executor_;
    const Clock& clock_;
    std::filesystem::path cacheFolder_;
    std::unique_ptr<MprisService> service_;
    bool tried_ = false;
    std::optional<std::vector<std::uint8_t>> writtenArtwork_;
};

} // namespace tolvane
