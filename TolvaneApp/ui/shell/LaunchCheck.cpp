/*
 * Runs the launch step in a fixed order: the move offer first, told whether a take records, then
 * listening, but only once setup is done. A null model still gets the offer, with takeRunning
 * false. An empty offerMove is skipped.
 */
#include "ui/shell/LaunchCheck.h"

#include "model/AppModel.h"

namespace tolvane {

void LaunchCheck::run(AppModel* model, const OfferMove& offerMove) {
    const bool takeRunning = model != nullptr && model->recorder().has_value();
    if (offerMove)
        offerMove(takeRunning);
    if (model != nullptr && model->didSetup())
        model->beginListening();
}

} // namespace tolvane
