// Playback and now playing: the members of AppModel that play a take on the deck, feed its level
// lights and history 30 times a second, and show it in the system's now-playing display with its
// remote commands.

#include "model/AppModel.h"

#include "model/LevelHistory.h"
#include "model/TraceMessages.h"
#include "support/TimeZone.h"
#include "takes/TakeTagging.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr double tickSeconds = 1.0 / 30;
constexpr float floorDB = -60;
/** 12 dB a second at 30 ticks a second. */
constexpr float holdFallPerTick = 0.4f;
constexpr float clipThreshold = -0.1f;
/** Seeking stops short of the end, so a seek never ends the take by itself. */
constexpr double lastSeekFraction = 0.999;

/** A meter reading raised to the floor; the floor also for a reading that is not a number. */
float shownLevel(float db) {
    return std::isnan(db) ? floorDB : std::max(db, floorDB);
}

TakeTags tagsFor(const Take& take, const std::string& djName, std::optional<std::vector<std::uint8_t>> icon) {
    const auto zone = TimeZone::current();
    TakeTags tags;
    tags.title = TakeTagging::title(take.created, zone);
    tags.artist = TakeTagging::artist(djName, std::nullopt);
    tags.releaseDate = TakeTagging::releaseDate(take.created, zone);
    tags.recorded = take.created;
    tags.artwork = std::move(icon);
    return tags;
}

void publishNowPlaying(NowPlaying& center, const TakeTags& tags, bool paused, double duration,
                       double elapsed) {
    NowPlaying::Info info;
    info.title = tags.title;
    info.artist = tags.artist.value_or(std::string(TakeTagging::fallbackArtist));
    info.albumTitle = "Tolvane";
    info.duration = duration;
    info.elapsed = elapsed;
    info.rate = paused ? 0.0 : 1.0;
    // Whether the picture decodes is the display's to find out: it is the one that shows it.
    info.artwork = tags.artwork;
    center.publish(info, paused ? NowPlaying::State::paused : NowPlaying::State::playing);
}

} // namespace

void AppModel::play(const Take& take) {
    if (playing_ && playing_->url == take.url) {
        togglePause();
        return;
    }
    if (recorder_ || starting_) {
        showError("Stop the take first. Playback during a take could end up in the recording.");
        return;
    }
    stopPlayback();

    std::unique_ptr<Player> player;
    try {
        player = services_.players->open(take.url);
    } catch (const std::exception&) {
        // Reported below, as a file that does not play.
    }
    if (!player || !player->prepareToPlay() || !player->play()) {
        showError("Tolvane cannot play " + take.url.filename().string() +
                  ". Show it in the file manager and open it in another player: the file may still be fine.");
        return;
    }

    const double duration = player->duration();
    setPlayer(std::move(player));
    setPlaying(take);
    setPlaybackLength(duration);
    setPlaybackPosition(0);
    setPlaybackPaused(false);
    setPlaybackTimer(executor_.repeating(tickSeconds, [weak = weak_from_this()] {
        if (const auto model = weak.lock())
            model->playbackTick();
    }));
    trace([&] { return TraceMessages::playbackStarted(take.url.filename().string(), duration); });
    if (!remoteCommandsInstalled_) {
        installRemoteCommands();
        remoteCommandsInstalled_ = true;
    }
    setPlayingTags(tagsFor(take, djName_, services_.app->iconPNG()));
    refreshNowPlaying();
}

void AppModel::togglePause() {
    if (!player_)
        return;
    if (playbackPaused_)
        player_->play();
    else
        player_->pause();
    setPlaybackPaused(!playbackPaused_);
    refreshNowPlaying();
}

void AppModel::seek(double fraction) {
    if (!player_)
        return;
    // NaN counts as the start, with the fractions at or below 0.
    const double held = fraction > 0 ? std::min(fraction, lastSeekFraction) : 0.0;
    player_->setCurrentTime(held * player_->duration());
    setPlaybackPosition(player_->currentTime());
    refreshNowPlaying();
}

void AppModel::stopPlayback() {
    setPlaybackTimer({});
    if (player_)
        player_->stop();
    setPlayer(nullptr);
    if (!playing_)
        return;
    setPlayingTags(std::nullopt);
    services_.nowPlaying->clear();
    setPlaying(std::nullopt);
    setPlaybackPaused(false);
    setPlaybackLevels(MeterLevels{});
    setPlaybackHistory(std::vector<float>(historyLength, floorDB));
}

const MeterLevels& AppModel::deckLevels() const {
    return playing_ ? playbackLevels_ : levels_;
}

void AppModel::playbackTick() {
    if (!player_)
        return;
    if (!player_->isPlaying() && !playbackPaused_) {
        trace([this] { return TraceMessages::playbackReachedEnd(playbackPosition_, playbackLength_); });
        stopPlayback();
        return;
    }
    const double time = player_->currentTime();
    if (static_cast<long long>(time * 30) % 30 == 0)
        trace([&] {
            return TraceMessages::playbackProgress(
                time, std::max(playbackLevels_.holdLeft, playbackLevels_.holdRight), playbackPaused_);
        });
    setPlaybackPosition(time);
    if (playbackPaused_)
        return;

    player_->updateMeters();
    const float left = shownLevel(player_->peakPower(0));
    const float right = player_->numberOfChannels() >= 2 ? shownLevel(player_->peakPower(1)) : left;
    const float louder = std::max(left, right);
    MeterLevels next;
    next.left = left;
    next.right = right;
    next.holdLeft = std::max(playbackLevels_.holdLeft - holdFallPerTick, left);
    next.holdRight = std::max(playbackLevels_.holdRight - holdFallPerTick, right);
    next.clipped = louder >= clipThreshold;
    setPlaybackLevels(next);

    setPlaybackHistory(LevelHistory::advanced(playbackHistory_, louder));
}

void AppModel::refreshNowPlaying() {
    if (player_ && playingTags_)
        publishNowPlaying(*services_.nowPlaying, *playingTags_, playbackPaused_, player_->duration(),
                          player_->currentTime());
    else
        services_.nowPlaying->clear();
}

void AppModel::installRemoteCommands() {
    // Each handler answers at once: success while the model is there, its action following on the
    // executor, or failure once the model has gone.
    const auto command = [weak = weak_from_this(), &executor = executor_](auto action) {
        return [weak, &executor, action](auto... arguments) {
            if (weak.expired())
                return NowPlaying::CommandStatus::commandFailed;
            executor.post([weak, action, arguments...] {
                if (const auto model = weak.lock())
                    action(*model, arguments...);
            });
            return NowPlaying::CommandStatus::success;
        };
    };
    NowPlaying::RemoteCommands commands;
    commands.togglePlayPause = command([](AppModel& model) { model.togglePause(); });
    commands.play = command([](AppModel& model) {
        if (model.playbackPaused())
            model.togglePause();
    });
    commands.pause = command([](AppModel& model) {
        if (!model.playbackPaused())
            model.togglePause();
    });
    commands.stop = command([](AppModel& model) { model.stopPlayback(); });
    commands.changePlaybackPosition = command([](AppModel& model, double position) {
        if (model.playbackLength() > 0)
            model.seek(position / model.playbackLength());
    });
    services_.nowPlaying->installRemoteCommands(std::move(commands));
}

} // namespace tolvane
