/*
 * Opens each file as a new PulsePlayer that the caller owns; anything its constructor throws
 * reaches the caller.
 */
#include "model/adapters/SystemPlayerFactory.h"

#include "platform/playback/PulsePlayer.h"

namespace tolvane {

std::unique_ptr<Player> SystemPlayerFactory::open(const std::filesystem::path& file) {
    return std::make_unique<PulsePlayer>(file);
}

} // namespace tolvane
