#pragma once

#include "takes/Framer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

/**
    Integrated loudness of a whole stream in LUFS, after BS.1770: K-weighting, 400 ms gating blocks
    every 100 ms, an absolute gate at −70 LUFS and a relative gate 10 LU below the mean of the blocks
    that passed it. Every channel counts with weight 1, the filter is designed for the actual sample
    rate, and a block exactly at the absolute gate is kept.

    The take scan makes one meter per stream, feeds it every chunk in stream order and asks for the
    result at the end. A plain value owned by one thread; the filter state runs on from chunk to
    chunk. Feeding allocates nothing per sample: the filtering and the sums of squares run fused over
    each 100 ms piece, all channels of a chunk side by side.

    Below about 3.4 kHz the K-weighting's high shelf lies above the Nyquist frequency and its digital
    form would be unstable; a meter made for such a rate ignores what it is fed and reports no
    loudness, so the rest of an analysis still runs.
*/
class LoudnessMeter {
public:
    /** b0, b1, b2, a1, a2 of the high shelf, then of the high pass (a0 normalised to 1). */
    using Coefficients = std::array<double, 10>;
    static Coefficients kWeightingCoefficients(double sampleRate);

    /** Absent when the rate is not above 0 or there is no channel. */
    static std::optional<LoudnessMeter> make(std::int64_t channels, double sampleRate);

    /** One pointer per channel to `frames` 32-bit samples; the next chunk of the stream. */
    void feed(const float* const* channels, std::int64_t frames);
    /** From the finished 100 ms steps so far; absent below 400 ms, when every block is gated out, or
        when the rate cannot be weighted. */
    std::optional<double> integratedLoudness() const;

    std::int64_t channels() const { return static_cast<std::int64_t>(filters_.size()); }
    std::int64_t stepFrames() const { return framer_.period; }
    /** False when the K-weighting is unstable at this rate and nothing is measured. */
    bool measures() const { return measures_; }
    /** The summed K-weighted mean square of each finished 100 ms step. */
    const std::vector<double>& steps() const { return steps_; }

    /** Filter memory of one channel: the last two inputs, high-shelf outputs and high-pass outputs. */
    struct FilterState {
        double x1 = 0, x2 = 0, w1 = 0, w2 = 0, y1 = 0, y2 = 0;
    };

private:
    LoudnessMeter() = default;

    Coefficients coefficients_{};
    bool measures_ = true;
    std::vector<FilterState> filters_;
    Framer framer_;
    double stepSum_ = 0;
    std::vector<double> steps_;
    std::vector<double> pieceSums_; ///< per channel, reused from piece to piece
};

} // namespace tolvane
