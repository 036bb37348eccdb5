/*
 * Maps the three flags to a route. Unfinished setup overrides both the takes page and the layout
 * choice.
 */
#include "ui/window/WindowRoute.h"

namespace tolvane {

WindowRoute windowRoute(bool didSetup, bool showsTakes, bool isAdvanced) {
    if (!didSetup)
        return WindowRoute::guide;
    if (showsTakes)
        return WindowRoute::takes;
    return isAdvanced ? WindowRoute::advanced : WindowRoute::simple;
}

} // namespace tolvane
