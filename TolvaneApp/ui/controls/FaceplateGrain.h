#pragma once

#include <QImage>

#include <cstdint>
#include <optional>

namespace tolvane {

/**
    The faceplate's noise texture: 192 × 192 grey pixels, each an independent uniform byte, shown
    at scale 2 so that one tile covers 96 × 96 pixels. One image serves the whole process: made
    on first use, under a once-only initialisation, and never changed after. Tests and snapshots
    fix the seed before the first use, so their pictures come out the same on every run.
*/
namespace FaceplateGrain {

inline constexpr int pixels = 192;
inline constexpr double scale = 2;

/** The texture drawn from a generator seeded with `seed`; a pure function. */
QImage make(std::uint64_t seed);

/** The process's texture; from a random seed unless fixSeed() came first. Any thread. */
const QImage& shared();

/**
    Fixes the seed of the process's texture; false, and nothing changes, once another seed was
    fixed or the texture was made from a random one. The first seed fixed holds for the whole
    process, so whoever fixes the same seed gets the same texture whatever ran before.
*/
bool fixSeed(std::uint64_t seed);

} // namespace FaceplateGrain
} // namespace tolvane
