#pragma once

#include "model/ports/PlayerFactory.h"

namespace tolvane {

/** Players on the sound server (PulsePlayer); opening reads only the file's header. */
class SystemPlayerFactory final : public PlayerFactory {
public:
    std::unique_ptr<Player> open(const std::filesystem::path& file) override;
};

} // namespace tolvane
