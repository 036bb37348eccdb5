#pragma once

#include <memory>

namespace tolvane {

class AudioSystem;

/** Picks the audio backend of this process: the one place that knows every backend's folder. */
namespace AudioBackends {

/**
    The simulation of the scenario file named by TOLVANE_SIM_AUDIO when it is set, else the sound
    server's backend. A scenario file that cannot be loaded ends the process with its reason on
    standard error and exit status 1.
*/
std::unique_ptr<AudioSystem> makeProcessSystem();

/** Whether makeProcessSystem() gives the sound server's backend: TOLVANE_SIM_AUDIO unset or empty. */
bool usesSoundServer();

} // namespace AudioBackends
} // namespace tolvane
