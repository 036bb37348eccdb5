/*
 * Takes and lists logind sleep blocks for this process. create() wraps the descriptor from a
 * logind inhibit call in a guard and turns an unavailable logind into a null result.
 * heldByThisProcess() reads logind's inhibitor list and keeps the reasons of entries whose pid is
 * this process and whose kind matches.
 */
#include "recorder/SleepGuard.h"

#include "platform/power/Logind.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace tolvane {

std::unique_ptr<SleepGuard> SleepGuard::create(const std::string& reason) {
    try {
        return std::make_unique<SleepGuard>(Logind::inhibit(type, "Tolvane", reason, "block"), Key());
    } catch (const Logind::Unavailable& error) {
        // Once per process: a recorder that retries must not fill its log with the same line.
        static std::atomic<bool> told{false};
        // exchange() returns the old value, so only the first failing caller prints, even when
        // several threads fail at once.
        if (!told.exchange(true))
            std::fprintf(
                stderr, "the computer may sleep during this take, because logind cannot keep it awake (%s)\n",
                error.what());
        return nullptr;
    }
}

std::vector<std::string> SleepGuard::heldByThisProcess(const std::string& type) {
    std::vector<std::string> reasons;
    try {
        const pid_t self = ::getpid();
        for (const auto& inhibitor : Logind::inhibitors())
            if (inhibitor.pid == self && inhibitor.what == type)
                reasons.push_back(inhibitor.why);
    } catch (const Logind::Unavailable&) {
        // An unavailable logind gives an empty list, the same answer as holding no blocks.
        return {};
    }
    return reasons;
}

} // namespace tolvane
