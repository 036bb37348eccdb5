#pragma once

namespace tolvane {

class AppModel;

/**
    What a press of the deck or of the start/stop key does, decided from the model at the moment
    of the press: with a take on the deck, the press works the playback (the deck pauses or
    resumes, the key stops); without a source it opens the setup window; during a take it asks
    first when the DJ wants that; else it records or stops. Pure; the model's thread.
*/
enum class TakePress {
    playback,    ///< run the press's playback operation
    openGuide,   ///< open the setup window
    confirmStop, ///< ask "Stop and save this take?"
    toggleTake,  ///< Record or Stop, through the bridge's TakeToggle
};

TakePress takePress(const AppModel& model);

} // namespace tolvane
