#pragma once

#include "model/MeterLevels.h"
#include "support/Clock.h"
#include "ui/guide/Tone.h"

#include <optional>
#include <string>

namespace tolvane {

class AppModel;

/** What the listen stage reads of the model, as plain values. */
struct ListenInputs {
    bool selected = false;
    bool detecting = false;
    bool recording = false; ///< a take records
    bool microphoneAllowed = true;
    MeterLevels levels;
    std::string sourceName;

    static ListenInputs of(const AppModel& model);
};

/** The listen stage's key: NEXT with a source, else LISTEN AGAIN or, while detecting, LISTENING. */
struct ListenKey {
    std::string title;
    Tone lamp;
    bool enabled;
    /**
        Pressing it moves to the level stage (and Return presses it); otherwise it asks for a
        detection that a running one drops, AppModel::detectSources(true).
    */
    bool advances;

    bool operator==(const ListenKey&) const = default;
};

/** What the listen stage shows, derived afresh from its inputs on every evaluation. */
struct ListenContent {
    /** The selected source's louder held peak is above -45 dB. */
    bool heard;
    /** "Got it" or "Press play on a track". */
    std::string heading;
    /** Shown in place of the status line when audio inputs are blocked. */
    std::optional<std::string> warning;
    std::string status;
    Tone statusTone;
    ListenKey key;
    /** The play mark pulses. */
    bool markActive;

    static ListenContent of(const ListenInputs& inputs);
};

namespace ListenStage {

/** A held peak of exactly -45 dB is not heard; the louder channel counts. */
bool heard(bool selected, const MeterLevels& levels);
std::string status(const ListenInputs& inputs, bool heard);

} // namespace ListenStage

/**
    The listen stage's own move on: fed every change of the levels after the stage came on screen
    (not the first value), it says when the selected source has been heard without a break for
    more than 1.5 seconds, on the clock's monotonic time. A fresh value per showing of the stage;
    main thread only.
*/
class HeardStretch {
public:
    static constexpr double seconds = 1.5;

    explicit HeardStretch(const Clock& clock) : clock_(&clock) {}

    /** True when the guide should move on now; again on every later heard change. */
    bool levelsChanged(bool heard);
    const std::optional<double>& since() const { return since_; }

private:
    const Clock* clock_;
    std::optional<double> since_;
};

} // namespace tolvane
