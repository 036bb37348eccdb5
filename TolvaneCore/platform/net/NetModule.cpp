/*
 * Gives the loaded network module's NetLibrary, building its ModuleLoader once on the first call
 * and reporting load failures as HttpError unknown.
 */
#include "platform/net/NetModule.h"

#include "platform/modules/ModuleError.h"
#include "platform/net/HttpError.h"

namespace tolvane::NetModule {

const NetLibrary& library() {
    static const ModuleLoader loader(module);
    try {
        return *static_cast<const NetLibrary*>(loader.library());
    } catch (const ModuleError& error) {
        throw HttpError(HttpError::Code::unknown, error.what());
    }
}

} // namespace tolvane::NetModule
