#pragma once

#include <functional>

namespace tolvane {

/**
    How close two presses come to be one double tap: the desktop's double-click interval, in
    seconds, as Qt's style hints give it now (400 ms unless the desktop says otherwise). Read at
    each press, so a change of the desktop's setting holds at once. GUI thread.
*/
namespace DoubleClickInterval {

/** Where the interval comes from: the desktop in the application, a fixed value in tests. */
using Source = std::function<double()>;

double ofDesktop();

} // namespace DoubleClickInterval
} // namespace tolvane
