#pragma once

#include "model/ports/Environment.h"

namespace tolvane {

/** This process's own environment variables. */
class ProcessEnvironment final : public Environment {
public:
    bool has(std::string_view name) const override;
};

} // namespace tolvane
