/*
 * Adapts the app's now-playing calls to an MPRIS service that is created on the first publish or
 * command install, not at construction. Playback state is mapped to the service's status, and each
 * handler's CommandStatus becomes the bool the bus caller gets. Artwork bytes are accepted only if
 * PngImage decodes them. They are cached as one file in the cache folder and passed on as a file
 * URI. The last written bytes are kept, so artwork that is unchanged and still on disk is neither
 * checked nor written again.
 */
#include "model/adapters/MprisNowPlaying.h"

#include "platform/desktop/FileUri.h"
#include "platform/files/PngImage.h"
#include "platform/mpris/MprisService.h"
#include "support/FileIO.h"

#include <cstdio>
#include <string_view>

namespace tolvane {
namespace {

constexpr const char* artworkName = "now-playing.png";

// Stopped, and any value outside the three cases, falls through to the stopped status.
MprisService::Status statusOf(NowPlaying::State state) {
    switch (state) {
    case NowPlaying::State::playing:
        return MprisService::Status::playing;
    case NowPlaying::State::paused:
        return MprisService::Status::paused;
    case NowPlaying::State::stopped:
        break;
    }
    return MprisService::Status::stopped;
}

bool taken(NowPlaying::CommandStatus status) {
    return status == NowPlaying::CommandStatus::success;
}

// An empty handler answers false instead of being called, which would throw bad_function_call.
std::function<bool()> mapped(std::function<NowPlaying::CommandStatus()> handler) {
    return [handler = std::move(handler)] { return handler && taken(handler()); };
}

} // namespace

MprisNowPlaying::MprisNowPlaying(Executor& executor, const Clock& clock, std::filesystem::path cacheFolder)
    : executor_(executor), clock_(clock), cacheFolder_(std::move(cacheFolder)) {}

MprisNowPlaying::~MprisNowPlaying() = default;

// Construction is tried once only. After a failure, tried_ stays true and service_ stays null, so
// every later call returns null without retrying or printing again.
MprisService* MprisNowPlaying::service() {
    if (!tried_) {
        tried_ = true;
        try {
            service_ = std::make_unique<MprisService>(executor_, clock_);
        } catch (const MprisService::Unavailable& error) {
            std::fprintf(stderr, "Tolvane: now playing is not shown: %s\n", error.what());
        }
    }
    return service_.get();
}

void MprisNowPlaying::publish(const Info& info, State state) {
    auto* mpris = service();
    if (mpris == nullptr)
        return;
    MprisService::Track track;
    track.title = info.title;
    track.artists = {info.artist};
    track.album = info.albumTitle;
    track.length = info.duration;
    track.artUrl = artUrl(info.artwork);
    mpris->show(track, statusOf(state), info.elapsed);
}

void MprisNowPlaying::clear() {
    // Before the first publication there is nothing on the bus to clear.
    if (service_)
        service_->clear();
}

void MprisNowPlaying::installRemoteCommands(RemoteCommands commands) {
    auto* mpris = service();
    if (mpris == nullptr)
        return;
    MprisService::Commands handlers;
    handlers.playPause = mapped(std::move(commands.togglePlayPause));
    handlers.play = mapped(std::move(commands.play));
    handlers.pause = mapped(std::move(commands.pause));
    handlers.stop = mapped(std::move(commands.stop));
    // Written out here because setPosition passes a seconds argument, which the no-argument form
    // of mapped cannot forward.
    handlers.setPosition = [handler = std::move(commands.changePlaybackPosition)](double seconds) {
        return handler && taken(handler(seconds));
    };
    mpris->setCommands(std::move(handlers));
}

std::optional<std::string> MprisNowPlaying::artUrl(const std::optional<std::vector<std::uint8_t>>& artwork) {
    if (!artwork)
        return std::nullopt;
    const auto file = cacheFolder_ / artworkName;
    // The bytes written last decoded then: only other bytes are checked again.
    if (artwork != writtenArtwork_ || !std::filesystem::exists(file)) {
        if (!PngImage::decodes(*artwork))
            return std::nullopt;
        try {
            std::filesystem::create_directories(cacheFolder_);
            FileIO::writeAtomically(
                file, std::string_view(reinterpret_cast<const char*>(artwork->data()), artwork->size()));
        } catch (const std::exception&) {
            // Without its file the display shows no picture; the rest still shows.
            writtenArtwork_.reset();
            return std::nullopt;
        }
        // Remembered only after a successful write; the catch above resets it, so a failed write
        // is tried again on the next publish.
        writtenArtwork_ = artwork;
    }
    // Returned for unchanged artwork too, pointing at the file written earlier.
    return FileUri::of(file);
}

} // namespace tolvane
