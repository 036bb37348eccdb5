#pragma once

#include <filesystem>

namespace tolvane {

/** The takes folder the user chose, as stored in the preferences. */
namespace TakesFolderSetting {

/** A folder restored from the preferences; `accessing` says its access must be ended when it is given up. */
struct Resolved {
    std::filesystem::path url;
    bool accessing = false;

    bool operator==(const Resolved&) const = default;
};

} // namespace TakesFolderSetting
} // namespace tolvane
