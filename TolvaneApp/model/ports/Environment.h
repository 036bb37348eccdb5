#pragma once

#include <string_view>

namespace tolvane {

/** The process environment, asked afresh on every call. Any thread. */
class Environment {
public:
    virtual ~Environment() = default;

    /** Whether a variable of that name is set, whatever its value (an empty one counts). */
    virtual bool has(std::string_view name) const = 0;
};

} // namespace tolvane
