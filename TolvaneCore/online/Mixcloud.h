#pragma once

#include "online/MixcloudExchange.h"
#include "platform/keychain/Keychain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    The records the Mixcloud sign-in and upload exchange with their callers, and the places they
    come from: the application's own client credentials and the connected account, each in its
    keychain item, the show to post, and the three origins the client talks to. The application is
    connected exactly when the item "Tolvane Mixcloud" exists. Plain values; reads go through
    keychainRead, so they yield nothing while `liveServices` is off.
*/
namespace Mixcloud {

/** Account name: the Mixcloud user name; secret: the access token. */
inline constexpr std::string_view accountService = "Tolvane Mixcloud";
/** Account name: the client ID; secret: the client secret. Only ever read: the user adds it. */
inline constexpr std::string_view appService = "Tolvane Mixcloud app";

/** The user's own Mixcloud app credentials: with them the sign-in talks to Mixcloud directly. */
struct App {
    std::string clientID;
    std::string clientSecret;

    static std::optional<App> read(Keychain& keychain);
    friend bool operator==(const App&, const App&) = default;
};

/** The connected account. */
struct Account {
    std::string token;
    std::string username;

    static std::optional<Account> read(Keychain& keychain);
    friend bool operator==(const Account&, const Account&) = default;
};

/** What is posted besides the audio; only the first five tags are sent. */
struct Show {
    std::string name;
    std::optional<std::vector<std::uint8_t>> picture; ///< PNG
    std::vector<std::string> tags;
    bool unlisted = false;
};

/** The https origins of the product server, Mixcloud's web pages and Mixcloud's API; tests pass their own. */
struct Endpoints {
    std::string server = MixcloudExchange::server();
    std::string web = "https://www.mixcloud.com";
    std::string api = "https://api.mixcloud.com";
};

/**
    Whether `url` is an https address on the web origin of `endpoints`, with no user in it: the
    only show pages the application opens, whatever an answer or a stored preference says.
*/
bool isShowPage(std::string_view url, const Endpoints& endpoints);

} // namespace Mixcloud
} // namespace tolvane
