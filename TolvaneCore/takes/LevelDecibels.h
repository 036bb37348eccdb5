#pragma once

namespace tolvane {

/**
    The analysis's level arithmetic: linear powers and peaks shown in dB with a floor of −120.
    Both give −120 for NaN, so a level list never carries one.
*/

/** 10 × log10(max(power, 1e-30)), at least −120, as a 32-bit float. */
float powerDecibels(double power);
/** 20 × log10(peak) in 32-bit floats; −120 for peaks of 1e-30 and below, and at least −120. */
float peakDecibels(float peak);

} // namespace tolvane
