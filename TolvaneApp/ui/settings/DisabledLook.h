#pragma once

namespace tolvane {

// How faint every settings control draws while it cannot be used, so they fade alike.
inline constexpr double disabledOpacity = 0.4;

} // namespace tolvane
