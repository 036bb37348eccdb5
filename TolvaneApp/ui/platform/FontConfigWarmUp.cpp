#include "ui/platform/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace tolvane {

// Fontconfig builds its configuration once per process and keeps whichever of two racing builds
// came first, so Qt reaching it at the same moment is harmless.
FontConfigWarmUp::FontConfigWarmUp() : thread_([] { FcInit(); }) {}

} // namespace tolvane
