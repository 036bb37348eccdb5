#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/** The records the Mixcloud sign-in and upload exchange with their callers. */
namespace Mixcloud {

/** The user's own Mixcloud app credentials, from the keychain service "Tolvane Mixcloud app". */
struct App {
    std::string clientID;
    std::string clientSecret;
};

/** The connected account, from the keychain service "Tolvane Mixcloud". */
struct Account {
    std::string token;
    std::string username;
};

/** What is posted besides the audio. */
struct Show {
    std::string name;
    std::optional<std::vector<std::uint8_t>> picture; ///< PNG
    std::vector<std::string> tags;
    bool unlisted = false;
};

} // namespace Mixcloud
} // namespace tolvane
