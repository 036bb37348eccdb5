#pragma once

#include "support/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    What the system knows about a recorded take beyond its file facts: its level second by second,
    where it clipped, where it fell silent, its integrated loudness and its notable moments.

    Plain values: the take scan fills them, the analysis cache stores them as JSON, the practice log
    and the review requests read them. Safe to copy and to share between threads once made.
*/
struct TakeAnalysis {
    /** A time span in seconds from the start of the take. */
    struct Run {
        double start = 0;
        double duration = 0;

        double end() const { return start + duration; }
        bool operator==(const Run&) const = default;
    };

    /** One notable place in a take, with the levels around it. */
    struct Moment {
        enum class Kind { clip, drop, silence, jump };
        static constexpr std::array<Kind, 4> allCases{Kind::clip, Kind::drop, Kind::silence, Kind::jump};

        Kind kind = Kind::clip;
        double start = 0;
        double duration = 0;
        std::optional<float> levelBeforeDB; ///< absent when no block lies in the window before
        float levelDuringDB = -120;
        std::optional<float> levelAfterDB; ///< absent when no block lies in the window after
        float peakDB = -120;
        double clippedSeconds = 0; ///< summed clip runs of a clip moment; 0 for the other kinds

        /** The kind's text, a hyphen and the start in whole milliseconds: "drop-754239". */
        std::string id() const;
        /** `levelDuringDB` − `levelBeforeDB`; absent without a level before. */
        std::optional<float> changeDB() const;
        bool operator==(const Moment&) const = default;
    };

    /** The thresholds of one analysis; every value must be finite. */
    struct Options {
        float silenceDB = -50; ///< dBFS; a block whose peak is below it is silent
        double minSilence = 2; ///< shortest silence kept, seconds
        float dropDB = 6;      ///< how far the smoothed level must fall below (rise above) the reference
        double minDrop = 1.5;  ///< a drop or rise must last longer than this, seconds
        double maxDrop = 30;   ///< longer drops are jumps; longest reported jump and measured span
        double clipGap = 0.05; ///< unclipped audio that still joins two clipped frames, seconds
        double clipGroup = 2;  ///< clip runs closer than this form one clip moment, seconds
        double context = 3;    ///< windows before and after a moment, and the reference window, seconds
        double outro = 60;     ///< a drop lasting to the end counts only when it starts earlier, seconds

        bool operator==(const Options&) const = default;
    };

    /** The version of the stored form; part of the cache file name. */
    static constexpr std::int64_t version = 1;

    double seconds = 0;
    double sampleRate = 0;
    std::int64_t channels = 0;
    std::vector<float> rmsDB;  ///< one per second, the last covering the remainder; floor −120
    std::vector<float> peakDB; ///< parallel to `rmsDB`
    std::vector<Run> clips;    ///< ascending, not overlapping
    std::int64_t clippedSamples = 0;
    std::vector<Run> silences;      ///< ascending, not overlapping
    std::optional<double> loudness; ///< LUFS; absent for very short or silent takes
    std::vector<Moment> moments;    ///< by start, ties in detection order

    std::int64_t clipMoments() const;
    /** Summed length of the silences. */
    double deadAirSeconds() const;
    double clipsPerHour() const;
    bool operator==(const TakeAnalysis&) const = default;
};

std::string_view toString(TakeAnalysis::Moment::Kind kind);
/** The kind of exactly "clip", "drop", "silence" or "jump"; any other text gives nothing. */
std::optional<TakeAnalysis::Moment::Kind> momentKindFromString(std::string_view text);

void to_json(JsonValue& json, TakeAnalysis::Moment::Kind kind);
void from_json(const JsonValue& json, TakeAnalysis::Moment::Kind& kind);
void to_json(JsonValue& json, const TakeAnalysis::Run& run);
void from_json(const JsonValue& json, TakeAnalysis::Run& run);
/** Absent levels leave their keys out. */
void to_json(JsonValue& json, const TakeAnalysis::Moment& moment);
/** Throws JsonError for a missing key, a value of the wrong kind or an unknown kind text. */
void from_json(const JsonValue& json, TakeAnalysis::Moment& moment);
/** Absent loudness leaves its key out; non-finite numbers throw JsonError. */
void to_json(JsonValue& json, const TakeAnalysis& analysis);
void from_json(const JsonValue& json, TakeAnalysis& analysis);

} // namespace tolvane
