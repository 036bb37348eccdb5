#pragma once

#include "support/UniqueFd.h"

#include <memory>
#include <string>
#include <vector>

namespace tolvane {

/**
    Keeps the computer from idle sleep while it lives: a logind inhibitor ("sleep:idle", mode
    "block") named after the reason it was made for. logind drops the block by itself when the
    process ends, however it ends.

    create() gives none where no logind answers (a container, a system without systemd) or it
    refuses; the first such failure of the process is said once on standard error, which for the
    recorder tool is its log. Make, release and end it on one thread. Not copyable.
*/
class SleepGuard {
public:
    /** The kind of block a guard holds, as heldByThisProcess() names it. */
    static constexpr const char* type = "sleep:idle";

    static std::unique_ptr<SleepGuard> create(const std::string& reason);

    /** Only create() can make the key, so only it makes guards. */
    class Key {
        friend class SleepGuard;
        Key() = default;
    };
    SleepGuard(UniqueFd assertion, Key) : assertion_(std::move(assertion)) {}
    ~SleepGuard() = default;
    SleepGuard(const SleepGuard&) = delete;
    SleepGuard& operator=(const SleepGuard&) = delete;

    /** Gives the block back; repeated calls do nothing. */
    void release() { assertion_.reset(); }

    /** The reasons of this process's blocks of `type`, in logind's order; empty on any failure. */
    static std::vector<std::string> heldByThisProcess(const std::string& type);

private:
    UniqueFd assertion_;
};

} // namespace tolvane
