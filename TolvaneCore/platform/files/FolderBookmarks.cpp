/*
 * The Linux backend is a plain round trip of a path's bytes. Empty, relative or NUL-holding paths
 * are refused in both directions, and one process-wide instance is handed out.
 */
#include "platform/files/FolderBookmarks.h"

#include <algorithm>

namespace tolvane {
namespace {

bool usable(const std::string& path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

} // namespace

FolderBookmarks& FolderBookmarks::shared() {
    // Built once, on the first call, under the language's rule for concurrent initialisation of
    // function-local statics.
    static PathBookmarks paths;
    return paths;
}

std::optional<FolderBookmarks::Data> PathBookmarks::bookmark(const std::filesystem::path& folder) {
    const std::string& bytes = folder.native();
    if (!usable(bytes))
        return std::nullopt;
    return Data(bytes.begin(), bytes.end());
}

std::optional<FolderBookmarks::Resolution> PathBookmarks::resolve(const Data& data) {
    std::string bytes(data.begin(), data.end());
    if (!usable(bytes))
        return std::nullopt;
    return Resolution{std::filesystem::path(std::move(bytes)), false};
}

} // namespace tolvane
