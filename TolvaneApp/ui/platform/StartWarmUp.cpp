#include "ui/platform/StartWarmUp.h"

#include "platform/audio/AudioBackends.h"
#include "platform/modules/SystemLibrary.h"

#include <fontconfig/fontconfig.h>

namespace tolvane {

// Fontconfig builds its configuration once per process and keeps whichever of two racing builds
// came first, so Qt reaching it at the same moment is harmless; a library opened here is simply
// found open by its first call.
StartWarmUp::StartWarmUp()
    : thread_([] {
          FcInit();
          // A simulated sound system needs neither.
          if (AudioBackends::usesSoundServer()) {
              SystemLibrary::preload(SystemLibrary::pulse);
              SystemLibrary::preload(SystemLibrary::sndfile);
          }
      }) {}

} // namespace tolvane
