#pragma once

#include "sources/SourceMemory.h"

namespace tolvane {

/**
    Where the remembered source choices and rates are kept between runs. The model loads them once
    when it is made and saves them after each change; a sample run keeps them nowhere. Called on
    the executor.
*/
class SourceMemoryStore {
public:
    virtual ~SourceMemoryStore() = default;

    /** What was kept; an empty memory when nothing is, or it cannot be read. Never throws. */
    virtual SourceMemory load() = 0;
    /** Keeps `memory`; throws when it cannot be written. */
    virtual void save(const SourceMemory& memory) = 0;
};

} // namespace tolvane
