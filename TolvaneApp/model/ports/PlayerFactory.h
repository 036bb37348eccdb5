#pragma once

#include "model/ports/Player.h"

#include <filesystem>
#include <memory>

namespace tolvane {

/** Opens players for take files. */
class PlayerFactory {
public:
    virtual ~PlayerFactory() = default;

    /** A player on the file, not yet started; throws when the file cannot be opened as audio. */
    virtual std::unique_ptr<Player> open(const std::filesystem::path& file) = 0;
};

} // namespace tolvane
