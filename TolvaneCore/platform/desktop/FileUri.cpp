#include "platform/desktop/FileUri.h"

#include "support/PercentEncoding.h"

namespace tolvane {

std::string FileUri::of(const std::filesystem::path& absolutePath) {
    return "file://" + PercentEncoding::encode(absolutePath.native(), "/");
}

} // namespace tolvane
