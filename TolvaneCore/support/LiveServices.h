#pragma once

#include <atomic>

namespace tolvane {

/**
    Whether this process may reach the user's real services (the keychain first of all). On when
    the process starts; the snapshot renderer turns it off as its first step, before it reads its
    options or draws, and never turns it on again, so sample screens never read the user's
    account. While it is off, keychain reads yield nothing without touching the keychain.
    Written once on the main thread before any reader runs; atomic so that readers on other
    threads need no lock.
*/
inline std::atomic<bool> liveServices{true};

} // namespace tolvane
