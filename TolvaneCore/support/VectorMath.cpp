/*
 * Per-sample scans over float buffers using compiler vector types four lanes wide. Each function
 * runs whole vectors first, then finishes the leftover samples one at a time. Accumulators and
 * lanes are combined in one fixed order, so a given buffer gives the same result each time.
 */
#include "support/VectorMath.h"

#include <cmath>
#include <cstring>

namespace tolvane::VectorMath {
namespace {

// Four lanes fill one SSE register, the x86-64 baseline; several accumulators keep more in flight.
constexpr int lanes = 4;
using Floats = float __attribute__((vector_size(lanes * sizeof(float))));
using Masks = std::int32_t __attribute__((vector_size(lanes * sizeof(float))));

Floats load(const float* at) {
    Floats v;
    // memcpy lets a load start at any float, with no vector alignment required.
    std::memcpy(&v, at, sizeof v);
    return v;
}

/** |x| by clearing the sign bit: exact, and NaN stays NaN. */
Floats magnitude(Floats v) {
    Masks bits;
    std::memcpy(&bits, &v, sizeof v);
    // Clearing bit 31, the sign bit of each lane, leaves the magnitude.
    bits &= 0x7fffffff;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

float sumOfSquares(const float* samples, std::int64_t count) {
    // Four accumulators hide the adder's latency; they and their lanes are combined in one fixed order.
    Floats a{}, b{}, c{}, d{};
    std::int64_t i = 0;
    // With count 37 this loop covers 32 samples, the next loop one more vector up to 36, and the
    // scalar tail the last one.
    for (; i + 4 * lanes <= count; i += 4 * lanes) {
        const Floats w = load(samples + i);
        const Floats x = load(samples + i + lanes);
        const Floats y = load(samples + i + 2 * lanes);
        const Floats z = load(samples + i + 3 * lanes);
        a += w * w;
        b += x * x;
        c += y * y;
        d += z * z;
    }
    for (; i + lanes <= count; i += lanes) {
        const Floats w = load(samples + i);
        a += w * w;
    }
    a = (a + b) + (c + d);
    float sum = 0;
    for (int lane = 0; lane < lanes; ++lane)
        sum += a[lane];
    for (; i < count; ++i)
        sum += samples[i] * samples[i];
    return sum;
}

float largestMagnitude(const float* samples, std::int64_t count) {
    Floats most{}, more{};
    std::int64_t i = 0;
    for (; i + 2 * lanes <= count; i += 2 * lanes) {
        const Floats m = magnitude(load(samples + i));
        const Floats n = magnitude(load(samples + i + lanes));
        // most < m is false when m is NaN, so a NaN never becomes the maximum.
        most = most < m ? m : most;
        more = more < n ? n : more;
    }
    for (; i + lanes <= count; i += lanes) {
        const Floats m = magnitude(load(samples + i));
        most = most < m ? m : most;
    }
    most = most < more ? more : most;
    float result = 0;
    for (int lane = 0; lane < lanes; ++lane)
        result = result < most[lane] ? most[lane] : result;
    for (; i < count; ++i) {
        const float m = std::fabs(samples[i]);
        result = result < m ? m : result;
    }
    return result;
}

std::int64_t countAtOrAbove(const float* samples, std::int64_t count, float level) {
    std::int64_t n = 0;
    // A NaN compares false with the level and is never counted.
    for (std::int64_t i = 0; i < count; ++i)
        n += std::fabs(samples[i]) >= level ? 1 : 0;
    return n;
}

void clipNonFinite(float* samples, std::int64_t count) {
    // Infinities and NaNs alone have every exponent bit set; one pass finds whether there are any.
    constexpr std::int32_t exponent = 0x7f800000;
    Masks found{};
    std::int64_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        Masks bits;
        const Floats v = load(samples + i);
        std::memcpy(&bits, &v, sizeof v);
        // A vector comparison gives all ones in a lane whose whole exponent is set, and OR keeps
        // any hit across the scan.
        found |= (bits & exponent) == exponent;
    }
    bool any = false;
    for (int lane = 0; lane < lanes; ++lane)
        any = any || found[lane] != 0;
    for (; i < count; ++i)
        any = any || !std::isfinite(samples[i]);
    // A buffer that is all finite, the usual case, is never written to.
    if (!any)
        return;
    // A NaN becomes 0 and an infinity becomes 1 with its sign.
    for (i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            samples[i] = std::isnan(samples[i]) ? 0.0f : std::copysign(1.0f, samples[i]);
}

} // namespace tolvane::VectorMath
