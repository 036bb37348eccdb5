#pragma once

#include <functional>

namespace tolvane {

class AppModel;

/**
    The step on the first turn after launching: the offer to move the application into place
    (never while a take records, which the first poll has shown by then), then, once the setup has
    been done, the listening for sources. A first run listens when the guide asks instead.
*/
namespace LaunchCheck {

/** Makes the move offer, told whether a take records; the application's offer may end the process. */
using OfferMove = std::function<void(bool takeRunning)>;

void run(AppModel* model, const OfferMove& offerMove);

} // namespace LaunchCheck
} // namespace tolvane
