#pragma once

#include "model/ports/Services.h"

namespace tolvane {

/**
    The services of snapshot and sample runs: they read and write none of the user's files and
    reach no one. Preferences and the source memory live in memory, no recorder runs, dialogs are
    answered with their last button (Cancel) and panels cancelled, the keychain is empty, the
    desktop, the trace, now playing and the login item do nothing, and every network, export, tag
    or playback request fails with "not available in a sample run". The machine has no sound: no
    sound server is ever asked, so none is reached, and every capture is refused in the same words.
    The take files of a folder the caller names are listed and read. The executor must outlive the
    bundle.
*/
namespace InertServices {

Services make(Executor& executor);

/** The words every refused request throws with. */
inline constexpr const char* refusal = "not available in a sample run";

} // namespace InertServices
} // namespace tolvane
