#pragma once

#include "platform/playback/AudioPlayer.h"

namespace tolvane {

/**
    The player port is the core's player itself: PulsePlayer on the sound server, SimulatedPlayer on
    virtual time, and the tests' fakes, all called on the executor; destroying one stops it.
*/
using Player = AudioPlayer;

} // namespace tolvane
