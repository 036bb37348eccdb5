#include "ui/guide/GearMetrics.h"

#include <array>

namespace tolvane {
namespace {

// In the order of Rig::Gear.
constexpr std::array<GearMetrics, 10> metrics{{
    {2.1, 0.92}, // controller
    {1.4, 0.62}, // tablet
    {2.1, 1.0},  // standalone
    {2.3, 1.0},  // players
    {0.82, 1.0}, // mixer
    {1.25, 1.0}, // turntable
    {1.9, 0.46}, // interface
    {2.2, 0.92}, // synths
    {1.45, 0.9}, // mac
    {1.45, 0.9}, // macWithApp
}};

} // namespace

const GearMetrics& GearMetrics::of(Rig::Gear gear) {
    return metrics[static_cast<std::size_t>(gear)];
}

} // namespace tolvane
