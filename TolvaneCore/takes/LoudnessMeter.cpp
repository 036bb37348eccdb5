#include "takes/LoudnessMeter.h"

#include "support/Rounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tolvane {
namespace {

// The power of −70 LUFS: 10^((−70 + 0.691) / 10).
constexpr double absoluteGate = 1.1724653045822981e-7;

/** A block at or above −70 LUFS; one that held a sample that was not a finite number never passes. */
bool passesAbsoluteGate(double power) {
    return std::isfinite(power) && power >= absoluteGate;
}

/** Poles strictly inside the unit circle. NaN coefficients fail too. */
bool isStable(double a1, double a2) {
    return std::fabs(a2) < 1 && std::fabs(a1) < 1 + a2;
}

/** Two channels in one register; the compiler lowers it to whatever vector unit the target has. */
using Pair = double __attribute__((vector_size(16)));

template <int Lanes>
struct LaneType;
template <>
struct LaneType<1> {
    using type = double;
};
template <>
struct LaneType<2> {
    using type = Pair;
};

template <int Lanes>
using Lane = typename LaneType<Lanes>::type;

template <int Lanes>
Lane<Lanes> gather(const LoudnessMeter::FilterState* states, double LoudnessMeter::FilterState::*field) {
    if constexpr (Lanes == 1)
        return states[0].*field;
    else
        return Pair{states[0].*field, states[1].*field};
}

template <int Lanes>
void scatter(LoudnessMeter::FilterState* states, double LoudnessMeter::FilterState::*field, Lane<Lanes> v) {
    // In digital silence the memory decays into subnormals, where every later sample costs tens of
    // times more; zeroing it there changes no level by more than 1e-300.
    const auto flushed = [](double x) { return std::fabs(x) < DBL_MIN ? 0.0 : x; };
    if constexpr (Lanes == 1) {
        states[0].*field = flushed(v);
    } else {
        states[0].*field = flushed(v[0]);
        states[1].*field = flushed(v[1]);
    }
}

/**
    A sample that is not a finite number would leave the memory NaN for the rest of the stream; the
    filter starts afresh instead, as at the start of a stream, which costs only the step that held it.
*/
void restartIfSpoilt(LoudnessMeter::FilterState& s) {
    if (!(std::isfinite(s.x1) && std::isfinite(s.x2) && std::isfinite(s.w1) && std::isfinite(s.w2) &&
          std::isfinite(s.y1) && std::isfinite(s.y2)))
        s = {};
}

/**
    K-weights frames [begin, begin + count) of `Lanes` channels at once, carrying their filter state,
    and returns each channel's sum of squared weighted samples. Direct form I: the feedback term of
    the previous output is applied last, so only one multiply and one subtract lie on the chain from
    sample to sample.
*/
template <int Lanes>
Lane<Lanes> weightAndSquare(const LoudnessMeter::Coefficients& k, LoudnessMeter::FilterState* states,
                            const float* const* input, std::int64_t begin, std::int64_t count) {
    using S = LoudnessMeter::FilterState;
    using V = Lane<Lanes>;
    const double b0 = k[0], b1 = k[1], b2 = k[2], a1 = k[3], a2 = k[4];
    // The high pass's numerator is 1, −2, 1 by design; multiplying by those is exact.
    const double c1 = k[8], c2 = k[9];
    V x1 = gather<Lanes>(states, &S::x1), x2 = gather<Lanes>(states, &S::x2);
    V w1 = gather<Lanes>(states, &S::w1), w2 = gather<Lanes>(states, &S::w2);
    V y1 = gather<Lanes>(states, &S::y1), y2 = gather<Lanes>(states, &S::y2);
    V sum{};
    const float* in0 = input[0] + begin;
    const float* in1 = input[Lanes - 1] + begin;
    for (std::int64_t i = 0; i < count; ++i) {
        V x;
        if constexpr (Lanes == 1)
            x = static_cast<double>(in0[i]);
        else
            x = Pair{static_cast<double>(in0[i]), static_cast<double>(in1[i])};
        const V w = (b0 * x + b1 * x1 + b2 * x2 - a2 * w2) - a1 * w1;
        const V y = ((w - 2.0 * w1) + w2 - c2 * y2) - c1 * y1;
        x2 = x1;
        x1 = x;
        w2 = w1;
        w1 = w;
        y2 = y1;
        y1 = y;
        sum += y * y;
    }
    scatter<Lanes>(states, &S::x1, x1);
    scatter<Lanes>(states, &S::x2, x2);
    scatter<Lanes>(states, &S::w1, w1);
    scatter<Lanes>(states, &S::w2, w2);
    scatter<Lanes>(states, &S::y1, y1);
    scatter<Lanes>(states, &S::y2, y2);
    for (int lane = 0; lane < Lanes; ++lane)
        restartIfSpoilt(states[lane]);
    return sum;
}

} // namespace

LoudnessMeter::Coefficients LoudnessMeter::kWeightingCoefficients(double fs) {
    Coefficients c{};
    {
        const double K = std::tan(5284.078578647628 / fs); // π · 1681.974450955533 Hz
        const double Q = 0.7071752369554196;
        const double Vh = 1.5848647011308556;
        const double Vb = 1.2587209302325617;
        const double a0 = K * K + K / Q + 1;
        c[0] = (K * K + Vb * K / Q + Vh) / a0;
        c[1] = 2 * (K * K - Vh) / a0;
        c[2] = (K * K - Vb * K / Q + Vh) / a0;
        c[3] = 2 * (K * K - 1) / a0;
        c[4] = (K * K - K / Q + 1) / a0;
    }
    {
        const double K = std::tan(119.8061151453059 / fs); // π · 38.13547087602444 Hz
        const double Q = 0.5003270373238773;
        const double a0 = K * K + K / Q + 1;
        c[5] = 1;
        c[6] = -2;
        c[7] = 1;
        c[8] = 2 * (K * K - 1) / a0;
        c[9] = (K * K - K / Q + 1) / a0;
    }
    return c;
}

std::optional<LoudnessMeter> LoudnessMeter::make(std::int64_t channels, double sampleRate) {
    if (!(sampleRate > 0) || channels < 1)
        return std::nullopt;
    LoudnessMeter meter;
    meter.coefficients_ = kWeightingCoefficients(sampleRate);
    const auto& c = meter.coefficients_;
    meter.measures_ = isStable(c[3], c[4]) && isStable(c[8], c[9]);
    meter.filters_.resize(static_cast<std::size_t>(channels));
    meter.pieceSums_.resize(static_cast<std::size_t>(channels));
    meter.framer_ = {std::max<std::int64_t>(1, Rounding::toCount(sampleRate / 10)), 0};
    return meter;
}

void LoudnessMeter::feed(const float* const* input, std::int64_t frames) {
    if (!measures_)
        return;
    const auto count = channels();
    const double stepFrames = static_cast<double>(framer_.period);
    for (const auto& piece : framer_.split(frames)) {
        std::int64_t c = 0;
        for (; c + 2 <= count; c += 2) {
            const Pair sums =
                weightAndSquare<2>(coefficients_, &filters_[c], input + c, piece.offset, piece.count);
            pieceSums_[c] = sums[0];
            pieceSums_[c + 1] = sums[1];
        }
        if (c < count)
            pieceSums_[c] =
                weightAndSquare<1>(coefficients_, &filters_[c], input + c, piece.offset, piece.count);
        for (const double sum : pieceSums_)
            stepSum_ += sum / stepFrames;
        if (piece.completes) {
            steps_.push_back(stepSum_);
            stepSum_ = 0;
        }
    }
}

std::optional<double> LoudnessMeter::integratedLoudness() const {
    if (!measures_ || steps_.size() < 4)
        return std::nullopt;
    const auto blocks = steps_.size() - 3;
    const auto block = [&](std::size_t k) {
        return (steps_[k] + steps_[k + 1] + steps_[k + 2] + steps_[k + 3]) * 0.25;
    };

    double sum = 0;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        const double power = block(k);
        if (passesAbsoluteGate(power)) {
            sum += power;
            ++kept;
        }
    }
    if (kept == 0)
        return std::nullopt;

    const double relativeGate = 0.1 * (sum / static_cast<double>(kept));
    double gatedSum = 0;
    std::size_t gated = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        const double power = block(k);
        if (passesAbsoluteGate(power) && power > relativeGate) {
            gatedSum += power;
            ++gated;
        }
    }
    if (gated == 0)
        return std::nullopt;
    const double loudness = -0.691 + 10 * std::log10(gatedSum / static_cast<double>(gated));
    if (!std::isfinite(loudness))
        return std::nullopt;
    return loudness;
}

} // namespace tolvane
