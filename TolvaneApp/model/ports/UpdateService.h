#pragma once

#include "online/UpdateCheck.h"

#include <string>

namespace tolvane {

/** The signed update feed, checked against the running build. */
class UpdateService {
public:
    virtual ~UpdateService() = default;

    /**
        Fetches, verifies and compares the feed with the application's version and build texts and
        the running system's version (the kernel's on Linux). Blocks up to the request's time-out, so the
       model calls it on the BackgroundRunner; never throws: failures come back as a result.
    */
    virtual UpdateCheck run(const std::string& currentVersion, const std::string& currentBuild) = 0;
};

} // namespace tolvane
