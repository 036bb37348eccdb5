#include "ui/snapshot/SampleTakesFolder.h"

#include "support/TimeZone.h"
#include "takes/SampleTakes.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

enum class Place { missing, ours, refused };

/** What stands at `folder`, without following a link there. */
Place inspect(const std::filesystem::path& folder) {
    struct stat facts {};
    if (::lstat(folder.c_str(), &facts) != 0)
        return errno == ENOENT ? Place::missing : Place::refused;
    const bool privateFolder =
        S_ISDIR(facts.st_mode) && facts.st_uid == ::geteuid() && (facts.st_mode & 077) == 0;
    return privateFolder ? Place::ours : Place::refused;
}

} // namespace

std::filesystem::path SampleTakesFolder::location() {
    const char* temporary = std::getenv("TMPDIR");
    const std::filesystem::path base = temporary && *temporary ? temporary : "/tmp";
    return base / ("tolvane-sample-takes-" + std::to_string(::geteuid()));
}

std::optional<std::filesystem::path> SampleTakesFolder::rebuild(const std::filesystem::path& folder) {
    if (inspect(folder) == Place::refused)
        return std::nullopt;
    std::error_code ignored;
    // remove_all takes links away without following them.
    std::filesystem::remove_all(folder, ignored);
    // Made exclusively: whatever appeared here since must pass the same test again.
    if (::mkdir(folder.c_str(), 0700) != 0 && (errno != EEXIST || inspect(folder) != Place::ours))
        return std::nullopt;
    try {
        SampleTakes::write(SampleTakes::standard(), folder, TimeZone::current());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return folder;
}

} // namespace tolvane
