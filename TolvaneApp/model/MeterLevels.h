#pragma once

namespace tolvane {

/** One reading of a level meter in dB full scale, -60 being the floor. A plain value. */
struct MeterLevels {
    float left = -60;
    float right = -60;
    float holdLeft = -60; ///< held peaks
    float holdRight = -60;
    bool clipped = false; ///< the clip lamp is lit

    bool operator==(const MeterLevels&) const = default;
};

} // namespace tolvane
