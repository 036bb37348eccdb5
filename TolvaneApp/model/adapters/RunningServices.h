#pragma once

#include "model/ports/Services.h"
#include "support/Clock.h"
#include "support/Executor.h"

namespace tolvane {

/**
    The services of the running application: the standard preferences, the recorder tool, the
    sound server, the desktop, the Secret Service, the network and the user's files. The dialogs
    are the toolkit's, so the caller brings them. The executor and clock must outlive the bundle.
*/
namespace RunningServices {

Services make(Executor& executor, const Clock& clock, std::shared_ptr<Prompts> prompts);

} // namespace RunningServices
} // namespace tolvane
